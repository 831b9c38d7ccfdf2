// The walk that counts a JSON document before the reader builds it: whatever the reader takes, it
// builds no more values and characters than the walk counted, so a document the walk finds within
// a bound never makes the reader spend past it.
#include "FuzzCheck.h"

#include "foundation/JsonCount.h"
#include "support/BuiltJsonCount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();
    const JsonCount walked = JsonCount::of(input, kNoLimit, kNoLimit);
    QJsonParseError error;
    const QJsonDocument read = QJsonDocument::fromJson(input, &error);
    if (error.error != QJsonParseError::NoError)
        return 0;
    const JsonCount built = builtCount(read);
    FUZZ_CHECK(built.values <= walked.values);
    FUZZ_CHECK(built.characters <= walked.characters);
    return 0;
}
