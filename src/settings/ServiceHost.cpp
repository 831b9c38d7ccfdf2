/*
 * Works out the base address on each call, so a new override counts from the next one.
 */
#include "settings/ServiceHost.h"

#include <QByteArray>
#include <mutex>

namespace {
std::mutex g_mutex;
QString g_override;
} // namespace

QString ServiceHost::baseUrl()
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_override.isEmpty())
            return g_override;
    }
    const QString fromEnv = qEnvironmentVariable("MUBIX_SERVICE").trimmed();
    QString base = fromEnv.isEmpty() ? QStringLiteral("http://127.0.0.1:8090") : fromEnv;
    // Paths bring their own leading slash: "host//" becomes "host", and "/new" then joins with a
    // single one.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString ServiceHost::url(const QString& path) { return baseUrl() + path; }

void ServiceHost::setOverride(const QString& baseUrl)
{
    std::lock_guard lock(g_mutex);
    g_override = baseUrl;
}
