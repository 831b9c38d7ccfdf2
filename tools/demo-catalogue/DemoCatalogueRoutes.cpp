/*
 * Connects the catalogue to an HTTP server. Each pattern gets one handler for GET and POST, which
 * turns the request into Qt types, asks DemoCatalogue::answer() and writes the reply back,
 * compressed if it is marked so.
 */
#include "DemoCatalogueRoutes.h"

#include "DemoCatalogue.h"

#include "foundation/NSDataCdnProtocol.h"

#include <httplib.h>

namespace {

// The server matches a pattern against the whole path, so other scripts under "/new/app/i/" are
// not taken.
const char* const kPatterns[] = {
    R"(/new/app/i/(quku|vivir|singer|search|mv|tool|keyword)\.php)",
    R"(/interface/index/.*)",
    R"(/home/index/.*)",
    R"(/fm/app/i/.*)",
    R"(/demo-img/.*)",
    R"(/fmlogo/145/.*)",
    R"(/singerimg/.*)",
};

// The path as sent: the image list and tracker addresses carry their values in the path, and a
// decoded "&" in a singer name would split it.
QString rawPath(const httplib::Request& req)
{
    // Without a "?" find() gives npos, and substr() then keeps the whole target.
    const std::string target = req.target.empty() ? req.path : req.target;
    return QString::fromStdString(target.substr(0, target.find('?')));
}

void serve(const DemoCatalogue& catalogue, const httplib::Request& req, httplib::Response& res)
{
    QMap<QString, QString> params;
    // insert() replaces, so the last value of a repeated key wins.
    for (const auto& [k, v] : req.params)
        params.insert(QString::fromStdString(k), QString::fromStdString(v));
    QString path = QString::fromStdString(req.path);
    if (path.startsWith("/home/index/"))
        path = rawPath(req);
    const auto reply = catalogue.answer(QString::fromStdString(req.method), path, params);
    if (!reply) {
        res.status = 404;
        return;
    }
    QByteArray body = reply->body;
    // The header and the compressed body belong together; without it the client would read gzip
    // bytes as JSON.
    if (reply->gzip) {
        body = NSDataCdnProtocol::gzipData(body);
        res.set_header("Content-Encoding", "gzip");
    }
    res.set_content(body.toStdString(), reply->contentType.toStdString());
}

} // namespace

void DemoCatalogueRoutes::add(httplib::Server& server, const DemoCatalogue& catalogue)
{
    auto handler = [&catalogue](const httplib::Request& req, httplib::Response& res) {
        serve(catalogue, req, res);
    };
    for (const char* pattern : kPatterns) {
        server.Get(pattern, handler);
        server.Post(pattern, handler);
    }
}
