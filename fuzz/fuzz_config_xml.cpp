// The server configuration document: any bytes give a table or nothing, without harm.
#include "FuzzCheck.h"

#include "settings/CDNXMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<CDNXMLParser> parser = CDNXMLParser::initWithData(input)) {
        for (auto it = parser->allUrlDict().begin(); it != parser->allUrlDict().end(); ++it)
            FUZZ_CHECK(!it.key().isEmpty());
    }
    return 0;
}
