#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace ui {
class Button;
}

// The share screens' pictures: the bundle's image when there is one; otherwise the button shows
// the given short text on a plain face, drawn by us.
class ShareImages {
public:
    ShareImages() = delete;

    // Sets the normal and pressed images, or the fallback title when the normal image is missing.
    static void dress(ui::Button* button, const QString& normal, const QString& pressed, const QString& fallbackTitle,
                      const QColor& titleColor);
};
