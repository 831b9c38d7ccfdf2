#include "screens/local/LocalTips.h"

#include "commonview/HDTipsView.h"
#include "commonview/RootScreen.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "screens/local/LocalScreensLog.h"

#include <QPointer>

namespace {

constexpr qint64 kFinishedMs = 1000;
QPointer<HDTipsView> g_tip;
platform::Clock::TimerId g_removal = 0;

void show(const QString& text, int type)
{
    if (g_tip) {
        g_tip->removeFromSuperview();
        g_tip->deleteLater();
    }
    if (g_removal) {
        platform::Clock::shared()->cancel(g_removal);
        g_removal = 0;
    }
    ui::View* host = RootScreen::view();
    if (!host) {
        qCWarning(lcLocalScreens) << "no root screen for the tip" << text;
        return;
    }
    HDTipsView* tip = LocalTips::addCentredTip(host, text, type);
    g_tip = tip;
    if (type == HDTipsView::Normal) {
        g_removal = platform::Clock::shared()->schedule(kFinishedMs, tip, [tip] {
            g_removal = 0;
            tip->removeFromSuperview();
            tip->deleteLater();
        });
    }
}

} // namespace

void LocalTips::showFinished(const QString& text)
{
    platform::performOnMain([text] { show(text, HDTipsView::Normal); });
}

void LocalTips::showWorking(const QString& text)
{
    platform::performOnMain([text] { show(text, HDTipsView::Indicator); });
}

HDTipsView* LocalTips::addCentredTip(ui::View* host, const QString& text, int type)
{
    auto* tip = new HDTipsView(QRectF((host->width() - 200) / 2, (host->height() - 30) / 2, 200, 30));
    tip->setTipContent(text, type);
    tip->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                             | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    host->addSubview(tip);
    return tip;
}

HDTipsView* LocalTips::addLoadingTip(ui::View* host)
{
    return addCentredTip(host, QStringLiteral("加载中..."), HDTipsView::Indicator);
}

HDTipsView* LocalTips::current() { return g_tip.data(); }
