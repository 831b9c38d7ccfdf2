// push-send: sends one push payload to the running application on the session bus.
//
//   push-send '{"aps":{"alert":"新歌单"},"mubix":{"type":2,"id":123,"title":"华语新歌"}}'
//   push-send --list 123 [--title 华语新歌] [--kind 2] [--alert 新歌单]
//   push-send --url https://example.org/activity [--title 活动] [--alert 新活动]
//
// Exit status 0 when the application took the payload, 1 when it refused it, 2 when it could not
// be reached, 3 when it got the payload but did not answer in time (its window was busy): it acts
// on the payload all the same, so sending it again would deliver it twice.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTextStream>

namespace {

const char* kService = "org.mubix.mubixHD";
const char* kPath = "/org/mubix/Push";
const char* kInterface = "org.mubix.mubixHD.Push";
// The application answers from its main loop, which can be busy for seconds (the web engine's
// first start on a loaded machine).
constexpr int kAnswerTimeoutMs = 25000;

QString payloadFromOptions(const QStringList& args)
{
    QJsonObject custom;
    QJsonObject aps;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& name = args.at(i);
        const QString& value = args.at(i + 1);
        if (name == QLatin1String("--list"))
            custom.insert(QStringLiteral("id"), value.toLongLong());
        else if (name == QLatin1String("--kind"))
            custom.insert(QStringLiteral("type"), value.toInt());
        else if (name == QLatin1String("--title"))
            custom.insert(QStringLiteral("title"), value);
        else if (name == QLatin1String("--url"))
            custom.insert(QStringLiteral("url"), value);
        else if (name == QLatin1String("--alert"))
            aps.insert(QStringLiteral("alert"), value);
        else
            return QString();
    }
    if (custom.contains(QStringLiteral("id")) && !custom.contains(QStringLiteral("type")))
        custom.insert(QStringLiteral("type"), 2);
    QJsonObject payload{{QStringLiteral("mubix"), custom}};
    if (!aps.isEmpty())
        payload.insert(QStringLiteral("aps"), aps);
    return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 2) {
        err << "usage: push-send PAYLOAD-JSON | --list ID [--kind K] [--title T] [--alert A] | --url URL ...\n";
        return 2;
    }
    const QString payload = args.at(1).startsWith(QLatin1String("--")) ? payloadFromOptions(args) : args.at(1);
    if (payload.isEmpty()) {
        err << "push-send: unknown option\n";
        return 2;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Push"));
    call << payload;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kAnswerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        err << "push-send: " << reply.errorMessage() << "\n";
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
            err << "push-send: the application has the payload but did not answer in time; do not send it again\n";
            return 3;
        }
        return 2;
    }
    const bool taken = !reply.arguments().isEmpty() && reply.arguments().constFirst().toBool();
    if (!taken)
        err << "push-send: the application refused the payload\n";
    return taken ? 0 : 1;
}
