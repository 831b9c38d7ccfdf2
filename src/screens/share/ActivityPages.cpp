/*
 * Puts web pages over the root screen and keeps one controller per opener tag in a static table,
 * so a controller outlives the call that opened it. open() serves the app's own pages,
 * openAuthorisation() the presenter that install() registers. Both give the view the same number
 * that keys the table, which is how closeAll() gets from a view back to its controller.
 */
#include "screens/share/ActivityPages.h"

#include "commonview/RootScreen.h"
#include "platform/UrlOpener.h"
#include "screens/share/ActivityViewController.h"
#include "screens/share/ActivityWebView.h"
#include "screens/share/ShareScreensLog.h"
#include "screens/shell/AppTips.h"
#include "ui/View.h"

#include <QHash>
#include <QUrl>
#include <QUrlQuery>

namespace {

constexpr const char* kNoBrowserTip = "没有可用的浏览器，无法打开网页";

QHash<int, std::shared_ptr<ActivityViewController>>& kept()
{
    static QHash<int, std::shared_ptr<ActivityViewController>> pages;
    return pages;
}

} // namespace

void ActivityPages::closeAll()
{
    ui::View* root = RootScreen::view();
    if (!root)
        return;
    // The loop walks its own copy of the list, because closing a page takes its view out of the
    // root meanwhile.
    const QList<ui::View*> children = root->subviews();
    for (ui::View* v : children) {
        // kAuthorisationTag is not among these, so an authorisation page stays open.
        if (v->tag() != kSearchTag && v->tag() != kPushTag && v->tag() != kSettingsTag)
            continue;
        // The kept page closes as its close button would, so that what waits on it (the settings
        // menu under the activity page) goes too; the opener's page keeps the view.
        const auto page = kept().value(v->tag());
        // The table holds just the last page of each opener, so a view that merely shares the tag
        // is taken off without closing the kept page.
        if (page && page->view() == v)
            page->closeView();
        else
            v->removeFromSuperview();
    }
}

std::shared_ptr<ActivityViewController> ActivityPages::open(const QString& url, const QString& title, int openerTag,
                                                            bool closeOthers)
{
    // Checked before anything else, so a refused address leaves the open pages as they are.
    if (!platform::UrlOpener::isAllowed(QUrl(url))) {
        qCWarning(lcShareScreens) << "activity page refused: not an http or https address";
        return nullptr;
    }
    ui::View* root = RootScreen::view();
    if (!root)
        return nullptr;
    // This has to come before the new view is added, or closeAll() would find its tag and close it
    // too.
    if (closeOthers)
        closeAll();
    auto page = std::make_shared<ActivityViewController>(url, title);
    ui::View* v = page->view();
    v->setAutoresizingMask(0x3f);
    v->setTag(openerTag);
    root->addSubview(v);
    kept().insert(openerTag, page); // the previous page of this opener goes with its view
    return page;
}

void ActivityPages::install(std::function<AppTips*()> tips)
{
    platform::UrlOpener::setPresenter(
        [](const QUrl& url, const QString& title) { return openAuthorisation(url.toString(), title); });
    // Told on the thread that tried to open the page; the bubble shows on the main thread.
    platform::UrlOpener::setFailureListener([tips = std::move(tips)](const QUrl&) {
        // The bubble is asked for at each failure, so it may come into being after install(); an
        // empty function or a null answer sends the message to the log.
        if (AppTips* bubble = tips ? tips() : nullptr)
            bubble->showTipsViewOnMain(QString::fromUtf8(kNoBrowserTip), kNoBrowserTipMs);
        else
            qCWarning(lcShareScreens) << "no tip bubble to say:" << kNoBrowserTip;
    });
}

void ActivityPages::uninstall()
{
    platform::UrlOpener::setPresenter({});
    platform::UrlOpener::setFailureListener({});
}

bool ActivityPages::openAuthorisation(const QString& url, const QString& title)
{
    // Decoding turns a%2Fb into a/b, the form the page later compares with the start of the
    // address it has loaded.
    const QString returnAddress =
        QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    ui::View* root = RootScreen::view();
    if (!root || returnAddress.isEmpty() || !platform::UrlOpener::isAllowed(QUrl(url)))
        return false;
    auto page = std::make_shared<ActivityViewController>(url, title);
    // Must be set before view() is asked for, since viewDidLoad reads it when it decides whether
    // to load.
    page->setReturnAddress(returnAddress);
    ui::View* v = page->view(); // starts loading when the web view can be had
    // Returning here leaves an earlier authorisation page open and in the table; only the new page
    // is let go.
    if (!page->webView()->showsInWindow())
        return false;
    // The local pointer keeps the earlier controller alive until closeView() has emitted closed().
    if (auto previous = kept().value(kAuthorisationTag))
        previous->closeView();
    v->setAutoresizingMask(0x3f);
    v->setTag(kAuthorisationTag);
    root->addSubview(v);
    kept().insert(kAuthorisationTag, page);
    return true;
}

std::shared_ptr<ActivityViewController> ActivityPages::pageOf(int openerTag) { return kept().value(openerTag); }

// Drops the controllers without closeView(), so closed() is not emitted from here.
void ActivityPages::reset() { kept().clear(); }
