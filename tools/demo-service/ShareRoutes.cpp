/*
 * Plays the server side of sharing, in memory: a client passes authorize, approve and access_token
 * in that order, then posts with the token it got, and the posts can be read back as HTML, JSON
 * and pictures. One Board, made by install, links these steps: approve stores a code, access_token
 * swaps it for a token, and the posting and user calls look that token up. The handlers share the
 * Board through a shared_ptr and take its lock around each access. The reply builders keep no
 * state, so they can be called without install.
 */
#include "ShareRoutes.h"

#include "DemoCatalogue.h"
#include "DemoForm.h"
#include "DemoJson.h"
#include "DemoOAuth.h"
#include "DemoRouter.h"
#include "DemoText.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

// One accepted status. Posts are only ever appended, in the order of their ids.
struct Post {
    long long id = 0;
    std::string text;
    std::string picture; // JPEG bytes, or empty
};

// What the platform keeps while the service runs: codes handed out, tokens issued, posts.
struct Board {
    // Guards all the containers below. It is not recursive, so a function that takes it, such as
    // postStatus or postsPage, must be called without it held.
    std::mutex lock;
    // Codes that approve has handed out and access_token has not yet taken back.
    std::set<std::string> codes;
    std::set<std::string> tokens;
    std::vector<Post> posts;
    std::vector<std::string> pushTokens;
};

// Reads a field from either kind of body, multipart or URL-encoded form. A missing field comes
// back as an empty text, so callers can't tell it from one sent empty.
std::string bodyField(const httplib::Request& req, const std::string& name)
{
    if (req.is_multipart_form_data()) {
        if (req.has_file(name))
            return req.get_file_value(name).content;
        return {};
    }
    const auto form = DemoForm::parse(req.body);
    const auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

// Serves both posting calls; withPicture marks the upload, where "pic" is required too. The token
// is checked before the parameters, so a request lacking both gets the 401. On any refusal the
// board stays unchanged.
void postStatus(Board& board, const httplib::Request& req, httplib::Response& res, bool withPicture)
{
    // Held to the end, because the new id comes from the number of posts: two requests reading the
    // same size would get the same id.
    std::lock_guard hold(board.lock);
    if (!board.tokens.count(DemoOAuth::bearer(req, "OAuth2"))) {
        res.status = 401;
        res.set_content(ShareRoutes::refusal(21332, "invalid_access_token"), "application/json");
        return;
    }
    // The client escapes the status once: the form parser undoes that, a multipart field
    // arrives as sent.
    std::string status = bodyField(req, "status");
    // Without this a multipart status would keep its escapes. A form body must not pass here, or a
    // literal percent sign in the text would be decoded a second time.
    if (req.is_multipart_form_data())
        status = DemoForm::unescape(status);
    // A plain update never looks at "pic", so a picture sent with it is ignored rather than
    // refused.
    const std::string picture = withPicture ? bodyField(req, "pic") : std::string();
    if (status.empty() || (withPicture && picture.empty())) {
        res.status = 400;
        res.set_content(ShareRoutes::refusal(10016, "miss required parameter"), "application/json");
        return;
    }
    // Ids start at 3000000001 for an empty board, and the next post gets 3000000002. They stay
    // unique because no post is ever removed.
    const long long id = 3000000000LL + static_cast<long long>(board.posts.size()) + 1;
    board.posts.push_back({id, status, picture});
    res.set_content(ShareRoutes::statusReply(id, status), "application/json");
}

std::string postsPage(Board& board)
{
    std::lock_guard hold(board.lock);
    std::string html = "<html><head><meta charset=\"utf-8\"><title>微博</title></head><body><h1>" +
                       std::string(ShareRoutes::kScreenName) + "</h1>";
    // Walks backwards so that the newest post stands at the top; postsJson keeps the order of
    // posting instead.
    for (auto it = board.posts.rbegin(); it != board.posts.rend(); ++it) {
        html += "<div class=\"post\"><p>" + DemoText::xml(it->text) + "</p>";
        if (!it->picture.empty())
            html += "<img src=\"/weibo/pictures/" + std::to_string(it->id) + ".jpg\" width=\"300\">";
        html += "</div>";
    }
    return html + "</body></html>";
}

// Lists the posts from oldest to newest. "picture" is only a flag, 1 or 0; the bytes themselves
// are served under /weibo/pictures/ by the post's id.
std::string postsJson(Board& board)
{
    std::lock_guard hold(board.lock);
    DemoJson list = DemoJson::array();
    for (const Post& p : board.posts)
        list.push(DemoJson::object().add("id", p.id).add("text", p.text).add("picture", p.picture.empty() ? 0 : 1));
    return DemoJson::object().add("statuses", list).str();
}

void installPush(DemoRouter& router, const std::shared_ptr<Board>& board)
{
    router.handle("/apns/addToken", "", [board](const httplib::Request& req, httplib::Response& res) {
        const auto form = DemoForm::parse(req.body);
        const auto token = form.find("token");
        // A request without a token adds nothing but still gets the same reply. A token sent twice
        // is stored twice.
        if (token != form.end()) {
            std::lock_guard hold(board->lock);
            board->pushTokens.push_back(token->second);
        }
        res.set_content(ShareRoutes::tokenReport(), "application/json");
    });
}

void installActivity(DemoRouter& router, const DemoCatalogue& catalogue)
{
    // The catalogue is captured by reference here and below, so it must outlive the router's
    // handlers.
    router.handle("/api/v3/activity/index", "", [&catalogue](const httplib::Request&, httplib::Response& res) {
        res.set_content(ShareRoutes::activityReply(catalogue.url("/activity/index.html")), "application/json");
    });
    router.handle("/activity/index.html", "", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><head><meta charset=\"utf-8\"><title>活动</title></head><body><h1>Mubix音乐 活动广场</h1>"
                        "<p>新歌首发，边听边分享。</p></body></html>",
                        "text/html; charset=utf-8");
    });
    router.handle("/clientshare/app/", "", [&catalogue](const httplib::Request& req, httplib::Response& res) {
        // "cmid=5" wraps a try-listen page: the demo's link is the page itself.
        if (req.get_param_value("cmid") == "5") {
            res.set_content(ShareRoutes::shareLinkReply(req.get_param_value("url")), "application/json");
            return;
        }
        const std::string hash = req.get_param_value("hash");
        // Only the first eight characters of the hash go into the link: "0123456789abcdef" gives
        // "/s/01234567". A shorter hash is used whole, and a missing one gives "/s/song".
        res.set_content(ShareRoutes::shareLinkReply(catalogue.url("/s/" + (hash.empty() ? "song" : hash.substr(0, 8)))),
                        "application/json");
    });
}

void installAuthorisation(DemoRouter& router, const std::shared_ptr<Board>& board)
{
    // Shows the page only; no code exists until its link is followed to approve, which gets the
    // redirect and the state passed on in its query.
    router.handle("/weibo/oauth2/authorize", "", [](const httplib::Request& req, httplib::Response& res) {
        const std::string redirect = req.get_param_value("redirect_uri");
        if (!DemoOAuth::isLoopbackRedirect(redirect)) {
            res.status = 400;
            res.set_content(ShareRoutes::refusal(21322, "redirect_uri_mismatch"), "application/json");
            return;
        }
        const std::string approve = "/weibo/oauth2/approve?redirect_uri=" + DemoText::xml(req.get_param_value("redirect_uri")) +
                                    "&amp;state=" + DemoText::xml(req.get_param_value("state"));
        res.set_content("<html><head><meta charset=\"utf-8\"><title>授权</title></head><body><h1>微博授权</h1>"
                        "<p>Mubix音乐 请求发布微博。</p><a id=\"approve\" href=\"" + approve + "\">授权</a></body></html>",
                        "text/html; charset=utf-8");
    });
    router.handle("/weibo/oauth2/approve", "", [board](const httplib::Request& req, httplib::Response& res) {
        const std::string redirect = req.get_param_value("redirect_uri");
        // Checked again because approve takes the redirect from its own query and can be requested
        // without the page before it.
        if (!DemoOAuth::isLoopbackRedirect(redirect)) {
            res.status = 400;
            return;
        }
        const std::string code = DemoOAuth::randomHex(8);
        {
            // The code is stored before the redirect is answered, so the client can trade it as
            // soon as it arrives. The inner block lets go of the lock before the answer is built.
            std::lock_guard hold(board->lock);
            board->codes.insert(code);
        }
        res.set_redirect(redirect + "?code=" + code + "&state=" + req.get_param_value("state"));
    });
    router.handle("/weibo/oauth2/access_token", "", [board](const httplib::Request& req, httplib::Response& res) {
        const auto form = DemoForm::parse(req.body);
        const auto code = form.find("code");
        std::lock_guard hold(board->lock);
        // erase both looks the code up and removes it, returning 0 when it was not there. A code
        // therefore works once: trading it a second time gives invalid_grant.
        if (code == form.end() || !board->codes.erase(code->second)) {
            res.status = 400;
            res.set_content(ShareRoutes::refusal(21325, "invalid_grant"), "application/json");
            return;
        }
        const std::string token = "2.00" + DemoOAuth::randomHex(14);
        // From here on the token is accepted by the posting and user calls; nothing removes it
        // while the board lives.
        board->tokens.insert(token);
        res.set_content(ShareRoutes::accessTokenReply(token), "application/json");
    });
}

void installApi(DemoRouter& router, const std::shared_ptr<Board>& board)
{
    router.handle("/weibo/2/statuses/update.json", "", [board](const httplib::Request& req, httplib::Response& res) {
        postStatus(*board, req, res, false);
    });
    router.handle("/weibo/2/statuses/upload.json", "", [board](const httplib::Request& req, httplib::Response& res) {
        postStatus(*board, req, res, true);
    });
    router.handle("/weibo/2/users/show.json", "", [board](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard hold(board->lock);
        // The same token test and refusal as in postStatus, so a client sees one kind of answer
        // for a bad token.
        if (!board->tokens.count(DemoOAuth::bearer(req, "OAuth2"))) {
            res.status = 401;
            res.set_content(ShareRoutes::refusal(21332, "invalid_access_token"), "application/json");
            return;
        }
        res.set_content(ShareRoutes::userReply(), "application/json");
    });
    router.handle("/weibo/posts", "", [board](const httplib::Request&, httplib::Response& res) {
        // postsPage takes the lock itself, so this handler must not hold it; the same goes for
        // postsJson below.
        res.set_content(postsPage(*board), "text/html; charset=utf-8");
    });
    router.handle("/weibo/posts.json", "", [board](const httplib::Request&, httplib::Response& res) {
        res.set_content(postsJson(*board), "application/json");
    });
    router.handlePrefix("/weibo/pictures/", [board](const httplib::Request& req, httplib::Response& res) {
        // atoll stops at the first character that is no digit, so "/weibo/pictures/3000000001.jpg"
        // gives 3000000001. A name without leading digits gives 0, which no post has, and ends in
        // the 404.
        const long long id = std::atoll(req.path.c_str() + std::string("/weibo/pictures/").size());
        std::lock_guard hold(board->lock);
        for (const Post& p : board->posts)
            if (p.id == id && !p.picture.empty()) {
                res.set_content(p.picture, "image/jpeg");
                return;
            }
        res.status = 404;
    });
}

} // namespace

void ShareRoutes::install(DemoRouter& router, const DemoCatalogue& catalogue)
{
    // The handlers hold copies of this pointer, so the board lives as long as any of them does.
    // Each call of install starts with an empty board.
    auto board = std::make_shared<Board>();
    installPush(router, board);
    installActivity(router, catalogue);
    installAuthorisation(router, board);
    installApi(router, board);
}

std::string ShareRoutes::configEntries(const DemoCatalogue& catalogue)
{
    return "  <enableactivity>1</enableactivity>\n  <weiboshare>" + DemoText::xml(catalogue.url("/clientshare/app/")) +
           "</weiboshare>\n";
}

std::string ShareRoutes::tokenReport() { return "{\"status\":1}"; }

std::string ShareRoutes::activityReply(const std::string& pageUrl)
{
    DemoJson info = DemoJson::array();
    // The reply carries a list under "data.info", so the single activity is wrapped in an array.
    info.push(DemoJson::object().add("type", 1).add("title", "活动广场").add("url", pageUrl).add("imgurl", ""));
    return DemoJson::object().add("status", 1).add("error", "").add("data", DemoJson::object().add("info", info)).str();
}

std::string ShareRoutes::shareLinkReply(const std::string& link)
{
    return DemoJson::object().add("status", 1).add("data", link).str();
}

std::string ShareRoutes::accessTokenReply(const std::string& token)
{
    // Both lifetimes carry the same value. The refresh token is the access token with "r" in front
    // and is not entered in the board's tokens, so it is not accepted in place of the access
    // token.
    return DemoJson::object()
        .add("access_token", token)
        .add("remind_in", kExpiresIn)
        .add("expires_in", kExpiresIn)
        .add("uid", kUserId)
        .add("refresh_token", "r" + token)
        .str();
}

std::string ShareRoutes::statusReply(long long id, const std::string& text)
{
    return DemoJson::object()
        .add("id", id)
        .add("text", text)
        .add("user", DemoJson::object().add("id", kUserId).add("screen_name", kScreenName))
        .str();
}

// Builds the body only; the caller sets the HTTP status itself, since the code here is the
// platform's own number.
std::string ShareRoutes::refusal(int code, const std::string& error)
{
    return DemoJson::object().add("error_code", code).add("error", error).str();
}

std::string ShareRoutes::userReply()
{
    return DemoJson::object().add("id", kUserId).add("screen_name", kScreenName).str();
}
