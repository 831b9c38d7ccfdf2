// A lyric file as the reader takes it from the disk: its 4-byte header, then the scrambled
// stream. A file shorter than its header is refused without a word to the delegate; any other
// is read and handed on once, as a text or, when its body does not inflate to UTF-8, as null.
#include "FuzzCheck.h"

#include "lyrics/vlr.h"
#include "lyrics/vlrdelegate.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct Texts : vlrdelegate {
    int calls = 0;
    QString last;
    void explaSongWord(const QString& text) override
    {
        ++calls;
        last = text;
    }
};

QString g_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("song.vlr"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (qint64(size) > vlr::kMaxFileBytes)
        return 0;
    {
        QFile file(g_path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    Texts texts;
    vlr reader;
    reader.setVlrdel(&texts);
    const bool read = reader.Translate(g_path);
    FUZZ_CHECK(read == (size >= size_t(vlr::kHeaderLength)));
    FUZZ_CHECK(texts.calls == (read ? 1 : 0));
    if (size == size_t(vlr::kHeaderLength))
        FUZZ_CHECK(texts.last.isEmpty() && !texts.last.isNull()); // an empty body is an empty text
    return 0;
}
