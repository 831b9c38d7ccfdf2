// Replies of the user service: the first byte picks the reader, the rest is the (inflated)
// reply. Every reader takes any bytes; a login record is only made from a reply of status 1.
#include "FuzzCheck.h"

#include "account/AccountLogin.h"
#include "account/AccountRegister.h"
#include "account/UserImageProtocol.h"
#include "account/UserOpHttpDao.h"
#include "account/UserVipProtocol.h"
#include "catalogue/CatalogueJson.h"
#include "settings/HttpException.h"

namespace {

// Reads the status apart from the readers under test, so the checks below have something to
// compare with. A reply that does not parse as an object counts as not 1.
bool statusOne(const QByteArray& reply)
{
    const auto json = CatalogueJson::parseObject(reply);
    return json && CatalogueJson::intValue(*json, "status") == 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray reply(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 6) {
    case 0:
    case 1: {
        // Six is even, so the low bit agrees with the case: byte 6 gives case 0 and false, byte 7
        // gives case 1 and true.
        const NetUserInfo user = AccountLogin::parseLoginReply(reply, data[0] & 1);
        if (statusOne(reply))
            FUZZ_CHECK(!user.isInitFromLocal && user.isAutoLogin == bool(data[0] & 1));
        else
            FUZZ_CHECK(user.userID == QLatin1String("nores"));
        break;
    }
    case 2: {
        const RegisterResponseInfo r = AccountRegister::tokenLoginRespose(reply);
        // Holds one way only: success needs status 1, but a reply of status 1 may still be
        // refused.
        FUZZ_CHECK(!r.bSuccess || statusOne(reply));
        break;
    }
    case 3:
        if (const auto r = UserVipProtocol::tokenVipDetailList(reply))
            FUZZ_CHECK(r->detailLists.size() <= reply.size());
        break;
    case 4: FUZZ_CHECK(UserImageProtocol::imageURLFromResponse(reply).isNull() || statusOne(reply)); break;
    default:
        try {
            UserOpHttpDao::dataToNetUserInfoThrowHttpException(reply);
            // Reached only when the first reader did not throw. A throw from either reader lands
            // in the catch, which demands a status other than 1 and a named exception.
            FUZZ_CHECK(statusOne(reply));
            UserOpHttpDao::dataToUserSignThrowHttpException(reply);
        } catch (const HttpException& e) {
            FUZZ_CHECK(!statusOne(reply) && !e.name().isEmpty());
        }
        break;
    }
    return 0;
}
