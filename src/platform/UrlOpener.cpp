/*
 * Hands web and mail addresses to the desktop, after checking that each is of a kind it may open.
 * A web address can first be offered to an installed presenter, and falls back to the desktop's
 * program when that declines. Failed web openings are logged and passed to a listener. Both
 * callbacks sit behind one mutex and are copied out before being called.
 */
#include "platform/UrlOpener.h"

#include "platform/PlatformLog.h"
#include "platform/SharedInstance.h"

#include <QDesktopServices>

#include <mutex>

namespace platform {

using OpenerInstance = SharedInstance<UrlOpener, UrlOpener>;

namespace {

struct Hooks {
    std::mutex mutex;
    UrlOpener::Presenter presenter;
    UrlOpener::FailureListener failure;
};

Hooks& hooks()
{
    static Hooks h;
    return h;
}

void tellFailure(const QUrl& url)
{
    // Called from a copy after the lock is released, so a listener may itself call
    // setFailureListener without deadlock.
    UrlOpener::FailureListener listener;
    {
        std::lock_guard lock(hooks().mutex);
        listener = hooks().failure;
    }
    // The query is left out of the log, though the listener gets the whole address.
    qCWarning(lcPlatform) << "no program could open" << url.toString(QUrl::RemoveQuery);
    if (listener)
        listener(url);
}

} // namespace

bool UrlOpener::isAllowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool UrlOpener::openMail(const QUrl& url)
{
    // A mailto address has no host, so isAllowed would refuse it. Its recipient is the path:
    // "mailto:?subject=x" is turned down.
    if (!url.isValid() || url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0 ||
        url.path().isEmpty()) {
        qCWarning(lcPlatform) << "not a mail address:" << url.scheme();
        return false;
    }
    const std::shared_ptr<UrlOpener> opener = shared();
    if (opener->openUrl(url))
        return true;
    // Mail failures end in the log and the return value; the failure listener is not told.
    qCWarning(lcPlatform) << "no mail program took a mailto: address";
    return false;
}

bool UrlOpener::open(const QString& address)
{
    // Strict parsing makes a malformed address invalid instead of repairing it, so isAllowed
    // refuses it.
    const QUrl url(address, QUrl::StrictMode);
    if (!isAllowed(url))
        return false;
    // Held for the call, so that a test replacing the opener meanwhile cannot free it.
    const std::shared_ptr<UrlOpener> opener = shared();
    if (opener->openUrl(url))
        return true;
    tellFailure(url);
    return false;
}

bool UrlOpener::openInWindow(const QString& address, const QString& title)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!isAllowed(url))
        return false;
    Presenter presenter;
    {
        std::lock_guard lock(hooks().mutex);
        presenter = hooks().presenter;
    }
    // True from the presenter means it took the address; with none set, or on false, the desktop
    // is tried.
    if (presenter && presenter(url, title))
        return true;
    return open(address);
}

void UrlOpener::setPresenter(Presenter presenter)
{
    std::lock_guard lock(hooks().mutex);
    hooks().presenter = std::move(presenter);
}

void UrlOpener::setFailureListener(FailureListener listener)
{
    std::lock_guard lock(hooks().mutex);
    hooks().failure = std::move(listener);
}

std::shared_ptr<UrlOpener> UrlOpener::shared() { return OpenerInstance::get(); }

void UrlOpener::setInstance(std::shared_ptr<UrlOpener> opener) { OpenerInstance::set(std::move(opener)); }

bool UrlOpener::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

} // namespace platform
