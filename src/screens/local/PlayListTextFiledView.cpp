/*
 * Lays a text input over a background picture and acts as the input's delegate, so that this view
 * judges each edit, hands the text on at Return and swaps the picture as editing starts and stops.
 */
#include "screens/local/PlayListTextFiledView.h"

#include "commonview/WidgetArtwork.h"
#include "foundation/UIFontMXFont.h"
#include "ui/ImageView.h"
#include "ui/TextField.h"

PlayListTextFiledView::PlayListTextFiledView(const QRectF& frame)
    : ui::View(frame)
{
    m_background = new ui::ImageView(QRectF(0, 0, 336, 45));
    m_background->setImage(WidgetArtwork::named(QStringLiteral("alertForCreateTextFieldNomal.png")));
    // With no picture to load, a white fill still marks the input's area.
    if (m_background->image().isNull())
        m_background->setBackgroundColor(Qt::white);
    addSubview(m_background);
    m_field = new ui::TextField(QRectF(15, 0, 321, 45));
    m_field->setPlaceholder(QStringLiteral("请输入列表名称"));
    m_field->setFont(UIFontMXFont::MXFontWithSize(17));
    m_field->setTextColor(QColor(0x33, 0x33, 0x33));
    m_field->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The field opens holding a name; typing goes after it, so the button clears it first.
    m_field->setClearButtonMode(ui::TextField::ViewMode::WhileEditing);
    m_field->setDelegate(this);
    addSubview(m_field);
}

bool PlayListTextFiledView::shouldChangeCharacters(ui::TextField* field, int, int length, const QString& replacement)
{
    // A lone line break passes uncounted, even when the field is full.
    if (replacement == QStringLiteral("\n"))
        return true;
    // The replaced stretch comes off before the new text is counted: with 19 units and 3 selected,
    // pasting 4 gives 20 and passes, pasting 5 gives 21 and is refused.
    return field->text().size() - length + replacement.size() <= kMaxLength;
}

bool PlayListTextFiledView::textFieldShouldReturn(ui::TextField* field)
{
    // Trimming serves the blank test only; the handler gets the text with its outer spaces.
    if (field->text().trimmed().isEmpty() || !m_doReturnKey)
        return false;
    m_doReturnKey(field->text());
    return true;
}

void PlayListTextFiledView::textFieldDidBeginEditing(ui::TextField*)
{
    const QImage lit = WidgetArtwork::named(QStringLiteral("alertForCreateTextFieldClick.png"));
    if (!lit.isNull())
        m_background->setImage(lit);
}

void PlayListTextFiledView::textFieldDidEndEditing(ui::TextField*)
{
    const QImage normal = WidgetArtwork::named(QStringLiteral("alertForCreateTextFieldNomal.png"));
    if (!normal.isNull())
        m_background->setImage(normal);
}
