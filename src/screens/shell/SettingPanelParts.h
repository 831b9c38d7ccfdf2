#pragma once

#include "ui/EdgeInsets.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <functional>

class QObject;
namespace ui {
class Button;
class ImageView;
class View;
}

// Pieces the settings menu's panels share: a panel centred in its parent that keeps its place
// when the parent resizes, and a title bar with a centred white title and a close button.
class SettingPanelParts {
public:
    SettingPanelParts() = delete;

    static QColor hex(const char* text);
    static ui::View* centredPanel(ui::View* parent, const QSizeF& size);
    static ui::ImageView* titleBar(const QRectF& frame, const QString& image, const QString& title);
    static ui::Button* closeButton(const QRectF& frame, const ui::EdgeInsets& insets, int tag,
                                   std::function<void()> action, QObject* context);
};
