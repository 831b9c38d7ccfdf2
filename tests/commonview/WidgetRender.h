#pragma once

#include "ui/Renderer.h"

#include <QImage>

#include <gtest/gtest.h>

// Renders a view at twice its point size, in memory, so a test can check its pixels (at 2 x the
// point position). The pixels are those of the PNG the application would save: unpremultiplied.
inline QImage renderWidget(const ui::View* view)
{
    const QImage image = ui::Renderer::render(view, 2.0).convertToFormat(QImage::Format_ARGB32);
    EXPECT_FALSE(image.isNull());
    return image;
}

// The colour at a point of such an image.
inline QColor pixelAt(const QImage& image, qreal x, qreal y) { return image.pixelColor(int(2 * x), int(2 * y)); }
