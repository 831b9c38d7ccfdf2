// The statistics interface list as the service sends it (XML): any bytes read without harm, and
// every interface has a name.
#include "FuzzCheck.h"

#include "statistic/XMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const XMLParser parser(input);
    const QMap<QString, QString> list = parser.urlDict();
    for (auto it = list.cbegin(); it != list.cend(); ++it)
        FUZZ_CHECK(!it.key().isEmpty());
    return 0;
}
