#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace platform {

// Hands a web page to the desktop's browser, the stand-in for the tablet's open-URL call (which
// leaves the application). Only http and https addresses are ever handed on: an address from the
// service must not start a local program or open a local file.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    using Presenter = std::function<bool(const QUrl& url, const QString& title)>;
    using FailureListener = std::function<void(const QUrl& url)>;

    // Opens an address that isAllowed() accepts; false when it is refused or cannot be opened.
    static bool open(const QString& address);
    static bool isAllowed(const QUrl& url);
    // Hands a "mailto:" address to the desktop's mail program, which only writes a message for
    // the user to send; false (and a log line) when it is no such address or nothing opened it.
    static bool openMail(const QUrl& url);
    // A page the application shows in its own window (a platform's authorisation page): the
    // presenter the screens install shows it; without one, or when it cannot, the browser does.
    static bool openInWindow(const QString& address, const QString& title);
    static void setPresenter(Presenter presenter);
    // Told on the calling thread when an allowed address could not be opened anywhere, so the
    // window can say so.
    static void setFailureListener(FailureListener listener);

    // Tests install a ManualUrlOpener; nullptr restores the desktop's browser.
    static void setInstance(std::shared_ptr<UrlOpener> opener);

protected:
    // Called only with allowed addresses and mailto: addresses.
    virtual bool openUrl(const QUrl& url);

private:
    static std::shared_ptr<UrlOpener> shared();
};

} // namespace platform
