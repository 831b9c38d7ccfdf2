/*
 * Fills the shared layout with the retry wording and reports a touch as soon as it begins, if a
 * delegate is set.
 */
#include "commonview/NetErrorView.h"

NetErrorView::NetErrorView(const QRectF& frame, const QString& errString)
    : NetErroViewBase(frame)
{
    build(errString, 80, 110, QStringLiteral("建议您检查网络后\n点击屏幕尝试重新连接"));
}

void NetErrorView::touchesBegan(const ui::Touch& touch)
{
    if (NetErrViewDelegate* screen = m_delegate())
        screen->didViewClick(touch);
}
