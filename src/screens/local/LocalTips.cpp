/*
 * Builds the loading tip at the host's current centre; in a 1024 x 768 host it starts at (412,
 * 369), and flexible margins keep it centred afterwards.
 */
#include "screens/local/LocalTips.h"

#include "commonview/HDTipsView.h"
#include "ui/View.h"

HDTipsView* LocalTips::addLoadingTip(ui::View* host)
{
    auto* tip = new HDTipsView(QRectF((host->width() - 200) / 2, (host->height() - 30) / 2, 200, 30));
    tip->setTipContent(QStringLiteral("加载中..."), HDTipsView::Indicator);
    tip->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                             | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    host->addSubview(tip);
    return tip;
}
