#pragma once

#include "ui/PaintRecording.h"

#include <QImage>

namespace ui {

class View;

// Draws one view and its subviews into an image, without a window or a display: its own alpha
// and background, its subviews with their transforms, alpha and clipping. The view's position
// and transform in its superview are left out.
class Renderer {
public:
    static QImage render(const View* view, qreal scale = 1.0);
    // The same drawing kept as steps, to be made into pixels on another thread (main thread).
    static PaintRecording record(const View* view);
    static bool savePng(const View* view, const QString& path, qreal scale = 1.0);
};

} // namespace ui
