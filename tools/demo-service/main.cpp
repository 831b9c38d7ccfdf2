// Serves the demo on the service host ($MUBIX_SERVICE, else http://127.0.0.1:8090): the server
// configuration, the region answer, the song tracker and the songs themselves (with ranges).
#include "DemoCatalogue.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>

#include <httplib.h>

#include <csignal>
#include <cstdio>

namespace {

// The tracker's signing salt; $MUBIX_TRACKER_SALT when the client's setting was changed.
QString trackerSalt()
{
    const QString salt = qEnvironmentVariable("MUBIX_TRACKER_SALT");
    return salt.isEmpty() ? QStringLiteral("vormelt") : salt;
}

QString md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

void replyJson(httplib::Response& res, const QJsonObject& o)
{
    res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

httplib::Server* g_server = nullptr;

void onSignal(int)
{
    if (g_server)
        g_server->stop();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString base = qEnvironmentVariable("MUBIX_SERVICE", QStringLiteral("http://127.0.0.1:8090")).trimmed();
    const QUrl url(base);
    if (!url.isValid() || url.host().isEmpty()) {
        std::fprintf(stderr, "demo-service: MUBIX_SERVICE is not an http address: %s\n", qPrintable(base));
        return 2;
    }
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("demo-songs"));
    DemoCatalogue catalogue;
    if (!catalogue.build(folder)) {
        std::fprintf(stderr, "demo-service: the songs could not be made (is ffmpeg installed?)\n");
        return 1;
    }

    httplib::Server server;
    const QString songBase = base + QStringLiteral("/songs/");
    server.Get("/new/app/i/config.php", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("cmd") == "600") {
            replyJson(res, {{"status", 1}, {"configver", 1}});
            return;
        }
        const QString doc = QStringLiteral("<config><status>1</status><configversion>1</configversion>"
                                           "<songurl>%1/i/</songurl></config>").arg(base);
        res.set_content(doc.toStdString(), "text/xml");
    });
    server.Get("/check/isCn", [](const httplib::Request&, httplib::Response& res) {
        replyJson(res, {{"status", 1}, {"flag", "1"}});
    });
    // The tracker answers only lookups signed with its salt.
    server.Get("/i/", [&](const httplib::Request& req, httplib::Response& res) {
        const QString hash = QString::fromStdString(req.get_param_value("hash"));
        const QString key = QString::fromStdString(req.get_param_value("key"));
        const DemoCatalogue::Song* song = catalogue.find(hash);
        if (!song || key != md5Hex(hash + trackerSalt())) {
            replyJson(res, {{"status", 0}});
            return;
        }
        replyJson(res, {{"status", 1}, {"url", songBase + song->hash + QStringLiteral(".mp3")},
                        {"fileSize", int(song->bytes.size())}, {"bitRate", 128000}, {"extName", "mp3"},
                        {"timeLength", song->seconds}, {"isnew", 0}});
    });
    server.Get(R"(/songs/([0-9A-Fa-f]{32})\.mp3)", [&](const httplib::Request& req, httplib::Response& res) {
        const DemoCatalogue::Song* song = catalogue.find(QString::fromStdString(req.matches[1]));
        if (!song) {
            res.status = 404;
            return;
        }
        res.set_content(song->bytes.constData(), size_t(song->bytes.size()), "audio/mpeg");
    });

    const int port = url.port(80);
    if (!server.bind_to_port(url.host().toStdString(), port)) {
        std::fprintf(stderr, "demo-service: cannot listen on %s:%d\n", qPrintable(url.host()), port);
        return 1;
    }
    for (const DemoCatalogue::Song& s : catalogue.songs())
        std::printf("%s  %s  %.0f s\n", qPrintable(s.hash), qPrintable(s.title), s.seconds);
    std::printf("demo-service: serving on %s\n", qPrintable(base));
    std::fflush(stdout);
    g_server = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    server.listen_after_bind();
    return 0;
}
