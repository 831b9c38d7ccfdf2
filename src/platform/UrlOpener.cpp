#include "platform/UrlOpener.h"

#include "platform/SharedInstance.h"

#include <QDesktopServices>

namespace platform {

using OpenerInstance = SharedInstance<UrlOpener, UrlOpener>;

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

std::shared_ptr<UrlOpener> UrlOpener::shared() { return OpenerInstance::get(); }

void UrlOpener::setInstance(std::shared_ptr<UrlOpener> opener) { OpenerInstance::set(std::move(opener)); }

bool UrlOpener::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

} // namespace platform
