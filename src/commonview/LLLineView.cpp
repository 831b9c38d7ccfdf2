/*
 * Builds plain coloured views to serve as separator lines; the named factories all go through
 * viewWithFrame, which hands back a view without a parent, for the caller to place.
 */
#include "commonview/LLLineView.h"

namespace {
const QRectF kLine(0, 0, 320, 1);
QColor white(float level) { return QColor::fromRgbF(level, level, level, 0.2f); }
} // namespace

LLLineView* LLLineView::viewWithFrame(const QRectF& frame, const QColor& colour)
{
    auto* line = new LLLineView(frame);
    line->setBackgroundColor(colour);
    return line;
}

LLLineView* LLLineView::whiteLineView() { return viewWithFrame(kLine, white(0.6f)); }
LLLineView* LLLineView::grayLineView() { return viewWithFrame(kLine, white(0.1f)); }
LLLineView* LLLineView::grayLineView(const QRectF& frame) { return viewWithFrame(frame, white(0.1f)); }
