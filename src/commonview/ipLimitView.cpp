/*
 * Builds the region-limit view by handing its base class the error text, two numbers and a fixed
 * two-line message.
 */
#include "commonview/ipLimitView.h"

ipLimitView::ipLimitView(const QRectF& frame, const QString& errString)
    : NetErroViewBase(frame)
{
    build(errString, 70, 90, QStringLiteral("很抱歉！在线音乐暂时\n仅为中国大陆用户提供服务"));
}
