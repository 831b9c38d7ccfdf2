#pragma once

#include "ui/Renderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

// Renders a view at twice its point size into the test's output folder and reads it back, so a
// reviewer can look at the widget and a test can check its pixels (at 2 x the point position).
inline QImage saveWidgetPng(const ui::View* view, const QString& name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/test-output/commonview");
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    EXPECT_TRUE(ui::Renderer::savePng(view, path, 2.0)) << path.toStdString();
    return QImage(path);
}

// The colour at a point of such an image.
inline QColor pixelAt(const QImage& image, qreal x, qreal y) { return image.pixelColor(int(2 * x), int(2 * y)); }
