// The singer picture list (XML read by libxml2): any bytes give a status and addresses, without
// harm.
#include "FuzzCheck.h"

#include "catalogue/FullImageResponseHD.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const FullImageResponseHD reply(input);
    FUZZ_CHECK(reply.status == 0 || reply.status == -1 || reply.status == -2);
    FUZZ_CHECK(reply.status == 0 || reply.urls.isEmpty());
    return 0;
}
