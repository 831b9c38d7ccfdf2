/*
 * Plays a login and sharing platform entirely in memory. A client gets a code from the approval
 * link, trades it once for a token, and shows that token as a bearer when it asks for the user or
 * shares a link. Shared links and sent messages collect in one list, which the two listing routes
 * render as a page or as JSON. The handlers that touch codes, tokens or entries share one Space
 * and take its lock. The reply builders at the end hold no state, so they can be called without a
 * running router.
 */
#include "QQRoutes.h"

#include "DemoForm.h"
#include "DemoJson.h"
#include "DemoOAuth.h"
#include "DemoRouter.h"
#include "DemoText.h"

#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

using httplib::Request;
using httplib::Response;

// One line of the listing. The handlers fill it by position in braces, so the order of the fields
// matters: a field added in the middle would shift the values after it.
struct Entry {
    std::string kind; // "share" or "message"
    std::string title;
    std::string text; // the comment or the description
    std::string url;
    bool preview = false;
};

// What the platform keeps while the service runs.
struct Space {
    // Guards the three containers below. The mutex is not recursive, so a handler that already
    // holds it must not call entriesPage or entriesJson, which lock it themselves.
    std::mutex lock;
    // Codes given out by approve and not yet traded; the token route removes a code as it accepts
    // it.
    std::set<std::string> codes;
    // Tokens issued so far. Nothing here takes one out again, so a token is good for as long as
    // this Space lives; the lifetime in tokenReply is only told to the client.
    std::set<std::string> tokens;
    // In order of arrival, which entriesJson keeps and entriesPage reverses.
    std::vector<Entry> entries;
};

// A missing field reads the same as an empty one, so callers need only test for empty().
std::string formValue(const std::map<std::string, std::string>& form, const std::string& name)
{
    const auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

// Leaves the HTTP status alone: a handler that wants 400 sets it itself, and a refusal sent
// without that is told apart only by its "ret".
void sendQQJson(Response& res, const std::string& body) { res.set_content(body, "application/json"); }

// The page and its two links store nothing until the user approves, so the redirect address and
// the state travel along in the query of each step.
void installQQAuthorisation(DemoRouter& router, const std::shared_ptr<Space>& space)
{
    router.handle("/qq/oauth2.0/authorize", "", [](const Request& req, Response& res) {
        if (!DemoOAuth::isLoopbackRedirect(req.get_param_value("redirect_uri"))) {
            res.status = 400;
            sendQQJson(res, QQRoutes::refusal(100010, "redirect uri is illegal"));
            return;
        }
        // Both values come from the request and end up inside an href attribute, hence the
        // escaping; the separator is written as "&amp;" for the same reason.
        const std::string back = "?redirect_uri=" + DemoText::xml(req.get_param_value("redirect_uri")) +
                                 "&amp;state=" + DemoText::xml(req.get_param_value("state"));
        res.set_content("<html><head><meta charset=\"utf-8\"><title>QQ登录</title></head><body><h1>QQ授权</h1>"
                        "<p>Mubix音乐 请求获得你的昵称并分享内容。</p>"
                        "<a id=\"approve\" href=\"/qq/oauth2.0/approve" + back + "\">授权并登录</a> "
                        "<a id=\"deny\" href=\"/qq/oauth2.0/deny" + back + "\">取消</a></body></html>",
                        "text/html; charset=utf-8");
    });
    router.handle("/qq/oauth2.0/approve", "", [space](const Request& req, Response& res) {
        const std::string redirect = req.get_param_value("redirect_uri");
        // Checked again although the page has checked it: this address can be requested directly,
        // and the code must go to a loopback address only.
        if (!DemoOAuth::isLoopbackRedirect(redirect)) {
            res.status = 400;
            return;
        }
        const std::string code = DemoOAuth::randomHex(8);
        {
            // The code is stored before the redirect is answered, so that it is known by the time
            // the client comes back to trade it. The inner block releases the lock right after.
            std::lock_guard hold(space->lock);
            space->codes.insert(code);
        }
        res.set_redirect(redirect + "?code=" + code + "&state=" + req.get_param_value("state"));
    });
    router.handle("/qq/oauth2.0/deny", "", [](const Request& req, Response& res) {
        const std::string redirect = req.get_param_value("redirect_uri");
        if (!DemoOAuth::isLoopbackRedirect(redirect)) {
            res.status = 400;
            return;
        }
        res.set_redirect(redirect + "?error=access_denied&state=" + req.get_param_value("state"));
    });
    router.handle("/qq/oauth2.0/token", "", [space](const Request& req, Response& res) {
        const std::string code = formValue(DemoForm::parse(req.body), "code");
        std::lock_guard hold(space->lock);
        // erase returns how many codes it removed, 0 or 1, so one call both checks the code and
        // uses it up. Of two requests with the same code, the second gets 0 and is refused with
        // 100019.
        if (!space->codes.erase(code)) {
            res.status = 400;
            sendQQJson(res, QQRoutes::refusal(100019, "code to access token error"));
            return;
        }
        const std::string token = DemoOAuth::randomHex(16);
        space->tokens.insert(token);
        sendQQJson(res, QQRoutes::tokenReply(token));
    });
}

// Newest first, by walking the list backwards. Title, text and url come from clients and are
// escaped; kind is one of the two literals set by the handlers, so it goes in as it is.
std::string entriesPage(Space& space)
{
    std::lock_guard hold(space.lock);
    std::string html = "<html><head><meta charset=\"utf-8\"><title>QQ空间</title></head><body><h1>" +
                       std::string(QQRoutes::kNickname) + "</h1>";
    for (auto it = space.entries.rbegin(); it != space.entries.rend(); ++it)
        html += "<div class=\"" + it->kind + "\"><h2>" + DemoText::xml(it->title) + "</h2><p>" + DemoText::xml(it->text) +
                "</p><a href=\"" + DemoText::xml(it->url) + "\">" + DemoText::xml(it->url) + "</a></div>";
    return html + "</body></html>";
}

// Oldest first, unlike the page. The preview flag is written as the number 1 or 0, not as true or
// false.
std::string entriesJson(Space& space)
{
    std::lock_guard hold(space.lock);
    DemoJson list = DemoJson::array();
    for (const Entry& e : space.entries)
        list.push(DemoJson::object()
                      .add("kind", e.kind)
                      .add("title", e.title)
                      .add("text", e.text)
                      .add("url", e.url)
                      .add("preview", e.preview ? 1 : 0));
    return DemoJson::object().add("entries", list).str();
}

void installQQApi(DemoRouter& router, const std::shared_ptr<Space>& space)
{
    router.handle("/qq/user/get_user_info", "", [space](const Request& req, Response& res) {
        std::lock_guard hold(space->lock);
        // Either way the status is left as it was: an unknown token shows as "ret" 100014 in the
        // body.
        sendQQJson(res,
                   space->tokens.count(DemoOAuth::bearer(req, "Bearer"))
                       ? QQRoutes::userReply()
                       : QQRoutes::refusal(100014, "access token invalid"));
    });
    router.handle("/qq/share/add_share", "", [space](const Request& req, Response& res) {
        const auto form = DemoForm::parse(req.body);
        std::lock_guard hold(space->lock);
        if (!space->tokens.count(DemoOAuth::bearer(req, "Bearer"))) {
            sendQQJson(res, QQRoutes::refusal(100014, "access token invalid"));
            return;
        }
        // Comes after the token check, so a request with both a bad token and no title is answered
        // 100014, not 100000.
        if (formValue(form, "title").empty()) {
            sendQQJson(res, QQRoutes::refusal(100000, "title is empty"));
            return;
        }
        // Any non-empty "images" value sets the preview flag, even "0"; its content is not kept.
        space->entries.push_back({"share", formValue(form, "title"), formValue(form, "comment"), formValue(form, "url"),
                                  !formValue(form, "images").empty()});
        sendQQJson(res, QQRoutes::addShareReply());
    });
    router.handle("/qq/message/send", "", [space](const Request& req, Response& res) {
        const auto form = DemoForm::parse(req.body);
        std::lock_guard hold(space->lock);
        // Messages join the same list as shares and differ by kind; their text comes from
        // "description" where a share uses "comment".
        space->entries.push_back({"message", formValue(form, "title"), formValue(form, "description"),
                                  formValue(form, "url"), !formValue(form, "preview").empty()});
        sendQQJson(res, QQRoutes::messageReply("0", ""));
    });
    router.handle("/qq/shares", "", [space](const Request&, Response& res) {
        res.set_content(entriesPage(*space), "text/html; charset=utf-8");
    });
    router.handle("/qq/shares.json", "",
                  [space](const Request&, Response& res) { sendQQJson(res, entriesJson(*space)); });
}

} // namespace

// The Space is created here and captured by shared pointer in the handlers, which keep it alive
// after this returns. Each call makes a new one, so two routers share no codes, tokens or entries.
void QQRoutes::install(DemoRouter& router, const DemoCatalogue&)
{
    auto space = std::make_shared<Space>();
    installQQAuthorisation(router, space);
    installQQApi(router, space);
    // Echoes the hash and the length from the query, escaped; the catalogue is not consulted, so
    // an unknown hash gets a page as well.
    router.handle("/weixin/", "", [](const Request& req, Response& res) {
        res.set_content("<html><head><meta charset=\"utf-8\"><title>试听</title></head><body><h1>Mubix音乐 试听</h1>"
                        "<p>歌曲 " + DemoText::xml(req.get_param_value("hash")) + "，时长 " +
                            DemoText::xml(req.get_param_value("timelen")) + " 毫秒</p></body></html>",
                        "text/html; charset=utf-8");
    });
}

std::string QQRoutes::tokenReply(const std::string& token)
{
    return DemoJson::object().add("access_token", token).add("expires_in", kExpiresIn).add("openid", kOpenId).str();
}

std::string QQRoutes::userReply()
{
    return DemoJson::object().add("ret", 0).add("msg", "").add("nickname", kNickname).str();
}

std::string QQRoutes::addShareReply() { return DemoJson::object().add("ret", 0).add("msg", "").str(); }

// Has the same shape as the success replies, where "ret" is 0, so a client can test that one
// number.
std::string QQRoutes::refusal(int code, const std::string& message)
{
    return DemoJson::object().add("ret", code).add("msg", message).str();
}

// Unlike the other replies this one carries "result" as a string, so success is "0" in quotes and
// not the number 0.
std::string QQRoutes::messageReply(const std::string& result, const std::string& errorDescription)
{
    return DemoJson::object().add("result", result).add("errorDescription", errorDescription).str();
}
