#include "screens/share/ShareImages.h"

#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"

void ShareImages::dress(ui::Button* button, const QString& normal, const QString& pressed, const QString& fallbackTitle,
                        const QColor& titleColor)
{
    const QImage image = ui::Image::named(normal);
    if (!image.isNull()) {
        button->setImage(image);
        button->setImage(ui::Image::named(pressed), ui::Control::Highlighted);
        return;
    }
    // The font first: the title is laid out for the font it has when set.
    button->titleLabel()->setFont(ui::Font::boldSystemFont(17));
    button->setTitle(fallbackTitle);
    button->setTitleColor(titleColor);
    button->setTitleColor(QColor(0x88, 0x88, 0x88), ui::Control::Disabled);
}
