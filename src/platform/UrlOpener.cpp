#include "platform/UrlOpener.h"

#include <QDesktopServices>

#include <mutex>

namespace platform {

namespace {
std::mutex g_openerMutex;
std::shared_ptr<UrlOpener> g_opener;
} // namespace

bool UrlOpener::isAllowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool UrlOpener::open(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!isAllowed(url))
        return false;
    // Held for the call, so that a test replacing the opener meanwhile cannot free it.
    const std::shared_ptr<UrlOpener> opener = shared();
    return opener->openUrl(url);
}

std::shared_ptr<UrlOpener> UrlOpener::shared()
{
    std::lock_guard lock(g_openerMutex);
    if (!g_opener)
        g_opener = std::make_shared<UrlOpener>();
    return g_opener;
}

UrlOpener& UrlOpener::instance()
{
    return *shared();
}

void UrlOpener::setInstance(std::shared_ptr<UrlOpener> opener)
{
    std::lock_guard lock(g_openerMutex);
    g_opener = std::move(opener);
}

bool UrlOpener::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace platform
