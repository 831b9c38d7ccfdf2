#pragma once

#include "screens/shell/ShellFixture.h"

#include "screens/shell/ShellService.h"
#include "commonview/RootScreen.h"
#include "platform/FileSecretStore.h"
#include "platform/ManualUrlOpener.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretQueue.h"
#include "platform/WebView.h"
#include "screens/share/ActivityPages.h"
#include "settings/CdnProtocol.h"
#include "settings/ServiceEnvironment.h"
#include "settings/ServiceHost.h"
#include "support/ConnectedEnvironment.h"
#include "support/Browsing.h"
#include "support/ProcessEvents.h"
#include "support/SettleWork.h"

#include <QUrl>


// A recording browser that can also refuse, for failed page loads.
class TestBrowser : public platform::ManualUrlOpener {
public:
    bool refuse = false;

protected:
    bool openUrl(const QUrl& url) override { return ManualUrlOpener::openUrl(url) && !refuse; }
};

// The share screens over the shell's window: a fresh home with its secret store, a connected
// network, the recording browser, and the demo service in process when a test asks for it.
class ShareScreenTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ServiceEnvironment::setInstance(std::make_shared<ConnectedEnvironment>());
        secrets = std::make_shared<platform::FileSecretStore>();
        platform::SecretStore::setInstance(secrets);
        browser = std::make_shared<TestBrowser>();
        platform::UrlOpener::setInstance(browser);
        // Pages go to the recording browser unless a test shows them in the window.
        platform::WebView::setFactory([](QWidget*) { return std::unique_ptr<platform::WebView>(); });
        RootScreen::setViewSource([this] { return root(); });
        CdnProtocol::reset();
    }
    void TearDown() override
    {
        // Also closes kept-alive connections, so the services need not wait for them to time out.
        endWork();
        ActivityPages::reset();
        // A configuration loaded from the demo service goes with it.
        CdnProtocol::reset();
        RootScreen::setViewSource({});
        demo.reset();
        platform::UrlOpener::setInstance(nullptr);
        platform::WebView::setFactory({});
        ActivityPages::uninstall();
        // A login saved or forgotten is handed to the secrets' own thread, and its file is in this
        // test's home: the write lands before the home goes, not into a folder it makes again.
        platform::SecretQueue::run([](platform::SecretStore&) {});
        platform::SecretStore::setInstance(nullptr);
        ServiceEnvironment::setInstance(nullptr);
        platform::NotificationCenter::defaultCenter()->reset();
        ShellFixture::TearDown();
    }
    void useDemoService()
    {
        demo = std::make_unique<ShellService>();
        demoBase = demo->baseUrl();
    }
    // The user's browser: follows the address's redirects on a thread while the main loop runs.
    int browse(const QString& address) { return browseFollowingRedirects(address); }
    QList<ui::View*> pagesOnRoot() const
    {
        QList<ui::View*> pages;
        for (ui::View* v : root()->subviews())
            if (v->tag() == ActivityPages::kSearchTag || v->tag() == ActivityPages::kPushTag ||
                v->tag() == ActivityPages::kSettingsTag)
                pages << v;
        return pages;
    }
    QPointF centreOf(ui::View* v) const { return v->convertPoint(v->bounds().center(), nullptr); }

    std::shared_ptr<platform::FileSecretStore> secrets;
    std::shared_ptr<TestBrowser> browser;
    std::unique_ptr<ShellService> demo;
    QString demoBase;
};
