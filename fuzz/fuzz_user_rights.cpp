// The rights part of a rights server's reply (after its status byte), read as the client reads
// it from GB 18030 text: any bytes either give the rights or raise RangeException at the field
// that is missing; nothing is read past the reply.
#include "FuzzCheck.h"

#include "account/UserRightHttpDao.h"
#include "foundation/CProtocolStream.h"
#include "foundation/CodePage.h"
#include "foundation/RangeException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CProtocolStream reply(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), CodePage::kGb18030);
    try {
        const UserRightInfo rights = UserRightHttpDao::readRights(reply);
        FUZZ_CHECK(rights.isFromNet);
        // The fixed fields alone take 22 bytes, the text's count one more.
        FUZZ_CHECK(size >= 23 && reply.GetPos() <= size);
    } catch (const RangeException&) {
    }
    return 0;
}
