// Replies of the cloud lists' second protocol, after their status: the first byte picks the
// reader, the rest is the reply (GB 18030 texts). Any bytes give a record or an HttpException
// (145 where the reply ends early, 200 for an edit without its record); the lists and files a
// record holds are no more than the reply's bytes could carry.
#include "FuzzCheck.h"

#include "cloud/CloudFavoriteHttpDao.h"
#include "foundation/CProtocolStream.h"
#include "foundation/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CProtocolStream reply(QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)),
                          CodePage::kGb18030);
    // A list takes at least 4 bytes of the reply, a file at least 24.
    const qsizetype most = qsizetype(size) / 4 + 1;
    try {
        switch (data[0] % 6) {
        case 0: CloudFavoriteHttpDao::readVersion(reply); break;
        case 1: FUZZ_CHECK(CloudFavoriteHttpDao::readLists(reply).listArray.size() <= most); break;
        case 2: FUZZ_CHECK(CloudFavoriteHttpDao::readFiles(reply).filesArray.size() <= most); break;
        case 3: {
            CloudListEntity list;
            list.opType = 1 + data[0] / 6 % 3;
            FUZZ_CHECK(CloudFavoriteHttpDao::readListEdit(reply, list).listArray.size() <= 1);
            break;
        }
        case 4: {
            CloudFileEntity file;
            file.opType = 1 + data[0] / 6 % 2;
            CloudFavoriteHttpDao::readFileEdit(reply, file);
            break;
        }
        default: {
            CloudFileEntity file;
            CloudFavoriteHttpDao::readFileDeletion(reply, file);
            break;
        }
        }
        FUZZ_CHECK(reply.GetPos() <= size - 1);
    } catch (const HttpException& e) {
        FUZZ_CHECK(e.errorCode() == 145 || e.errorCode() == 200);
    }
    return 0;
}
