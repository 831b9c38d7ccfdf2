#pragma once

#include <QString>
#include <QUrl>

#include <memory>

namespace platform {

// Hands a web page to the desktop's browser, the stand-in for the tablet's open-URL call (which
// leaves the application). Only http and https addresses are ever handed on: an address from the
// service must not start a local program or open a local file.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // Opens an address that isAllowed() accepts; false when it is refused or cannot be opened.
    static bool open(const QString& address);
    static bool isAllowed(const QUrl& url);

    // Tests install a ManualUrlOpener; nullptr restores the desktop's browser.
    static void setInstance(std::shared_ptr<UrlOpener> opener);

protected:
    // Called only with allowed addresses.
    virtual bool openUrl(const QUrl& url);

private:
    static std::shared_ptr<UrlOpener> shared();
};

} // namespace platform
