#pragma once

#include <string>

class DemoCatalogue;
class DemoRouter;

// The push service, the activity and share-link services, and the microblog platform, played on
// the service host:
//   POST /apns/addToken                     takes a device's push token
//   GET  /api/v3/activity/index             the current activity (a page of this service)
//   GET  /activity/index.html               that page
//   GET  /clientshare/app/                  a song's share link
//   GET  /weibo/oauth2/authorize            the authorisation page; its link approves
//   GET  /weibo/oauth2/approve              returns to the client's loopback redirect with a code
//   POST /weibo/oauth2/access_token         trades the code for a token
//   POST /weibo/2/statuses/update.json      posts a status (the token in "Authorization")
//   POST /weibo/2/statuses/upload.json      posts a status with a picture (multipart "pic")
//   GET  /weibo/2/users/show.json           the user's name
//   GET  /weibo/posts                       the posts, as a page; /weibo/posts.json as JSON;
//                                           /weibo/pictures/<n>.jpg their pictures
// The answers below are the ones the tests script their fake with.
class ShareRoutes {
public:
    static constexpr const char* kUserId = "1404376560";
    static constexpr const char* kScreenName = "mubix-demo";
    static constexpr long long kExpiresIn = 157679999;

    static void install(DemoRouter& router, const DemoCatalogue& catalogue);
    // The server configuration's entries: the activity switch on, the share-link service.
    static std::string configEntries(const DemoCatalogue& catalogue);

    static std::string tokenReport();
    static std::string activityReply(const std::string& pageUrl);
    static std::string shareLinkReply(const std::string& link);
    static std::string accessTokenReply(const std::string& token);
    static std::string statusReply(long long id, const std::string& text);
    static std::string refusal(int code, const std::string& error);
    static std::string userReply();
};
