/*
 * Binds the user service's commands and head images to DemoAccounts. Most commands are routed by
 * their number and pass on the raw body, while the upload is taken apart here. The handlers keep a
 * reference to the accounts, which must outlive the router.
 */
#include "AccountRoutes.h"

#include "DemoAccounts.h"
#include "DemoRouter.h"

namespace {

void reply(httplib::Response& res, const DemoAccounts::Answer& answer)
{
    res.status = answer.status;
    res.set_content(answer.body, answer.contentType);
}

// Looks among the multipart parts first, then in the parameters; a missing field gives an empty
// string.
std::string field(const httplib::Request& req, const std::string& name)
{
    if (req.has_file(name))
        return req.get_file_value(name).content;
    return req.get_param_value(name);
}

} // namespace

void AccountRoutes::install(DemoRouter& router, DemoAccounts& accounts)
{
    for (const char* cmd : {"404", "401", "411", "412", "415"}) {
        router.handle(kUserPath, cmd, [&accounts, cmd](const httplib::Request& req, httplib::Response& res) {
            reply(res, accounts.answer(cmd, req.body));
        });
    }
    // The upload names its command in the form, not in the query.
    router.handle(kUserPath, "", [&accounts](const httplib::Request& req, httplib::Response& res) {
        if (field(req, "cmd") != "403") {
            res.status = 404;
            return;
        }
        std::string image;
        // Only a part with a file name counts as the image, and the last one wins. Without one the
        // image is passed on empty.
        for (const auto& [name, file] : req.files) {
            if (!file.filename.empty())
                image = file.content;
        }
        reply(res, accounts.uploadHeadImage(field(req, "uid"), field(req, "key"), image));
    });
    router.handlePrefix(DemoAccounts::kHeadImagePath, [&accounts](const httplib::Request& req, httplib::Response& res) {
        // Strips the prefix, so headImage() gets only the rest of the path.
        const std::string picture = accounts.headImage(req.path.substr(std::string(DemoAccounts::kHeadImagePath).size()));
        if (picture.empty()) {
            res.status = 404;
            return;
        }
        res.set_content(picture, "image/bmp");
    });
}
