#pragma once

#include <string>

class DemoCatalogue;
class DemoRouter;

// The QQ platform and the service's try-listen page, played on the service host:
//   GET  /qq/oauth2.0/authorize       the authorisation page; its links approve or refuse
//   GET  /qq/oauth2.0/approve         returns to the client's loopback redirect with a code
//   GET  /qq/oauth2.0/deny            returns there with "error=access_denied"
//   POST /qq/oauth2.0/token           trades the code for a token and the user's open id
//   GET  /qq/user/get_user_info       the user's nickname (the token in "Authorization: Bearer")
//   POST /qq/share/add_share          shares a link to the user's space
//   POST /qq/message/send             an audio message sent to QQ
//   GET  /qq/shares                   what was shared and sent, as a page; /qq/shares.json as JSON
//   GET  /weixin/                     the try-listen page of a song
// The answers below are the ones the tests script their fake with.
class QQRoutes {
public:
    static constexpr const char* kOpenId = "8F2A6C0E51D94B7A";
    static constexpr const char* kNickname = "mubix-qq";
    static constexpr long long kExpiresIn = 7776000;

    static void install(DemoRouter& router, const DemoCatalogue& catalogue);

    static std::string tokenReply(const std::string& token);
    static std::string userReply();
    static std::string addShareReply();
    // {"ret":code,"msg":message}
    static std::string refusal(int code, const std::string& message);
    static std::string messageReply(const std::string& result, const std::string& errorDescription);
};
