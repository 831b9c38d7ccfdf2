#include "screens/share/ActivityPages.h"

#include "commonview/RootScreen.h"
#include "platform/UrlOpener.h"
#include "screens/share/ActivityViewController.h"
#include "screens/share/ShareScreensLog.h"
#include "ui/View.h"

#include <QHash>
#include <QUrl>

namespace {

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
    const QList<ui::View*> children = root->subviews();
    for (ui::View* v : children)
        if (v->tag() == kSearchTag || v->tag() == kPushTag || v->tag() == kSettingsTag)
            v->removeFromSuperview(); // the opener's page keeps the view
}

std::shared_ptr<ActivityViewController> ActivityPages::open(const QString& url, const QString& title, int openerTag,
                                                            bool closeOthers)
{
    if (!platform::UrlOpener::isAllowed(QUrl(url))) {
        qCWarning(lcShareScreens) << "activity page refused: not an http or https address";
        return nullptr;
    }
    ui::View* root = RootScreen::view();
    if (!root)
        return nullptr;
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

std::shared_ptr<ActivityViewController> ActivityPages::pageOf(int openerTag) { return kept().value(openerTag); }

void ActivityPages::reset() { kept().clear(); }
