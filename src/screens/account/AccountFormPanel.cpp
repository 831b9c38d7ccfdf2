/*
 * Builds the rows and the bottom block of an account form and answers the callbacks of its text
 * fields. Rows go into two parallel lists, fields and backgrounds, and a shared index links a
 * field to its picture; the order of the addRow calls is also the order in which Return moves on.
 * Derived panels supply the contents and receive button clicks through clickViewBtn and the final
 * Return through submit.
 */
#include "screens/account/AccountFormPanel.h"

#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "screens/account/AccountArtwork.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextField.h"

#include <QFontMetricsF>

namespace {

constexpr qreal kRowWidth = 330;
constexpr qreal kRowHeight = 50;
// Width, height and top margin are left out of the mask, so a row is meant to keep its size and
// distance from the top when the panel is resized.
constexpr int kCentred = ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin | ui::View::FlexibleBottomMargin;

QColor hex(const char* text) { return MXCommonTools::colorWithHexString(QLatin1String(text)); }

} // namespace

// Rows are placed from the width at construction: a frame 1024 wide gives m_x0 = 512 - 165 = 347.
// The two row pictures are fetched once here because they are swapped at each change of focus.
AccountFormPanel::AccountFormPanel(const QRectF& frame)
    : ui::View(frame)
    , m_x0(frame.width() / 2 - kRowWidth / 2)
    , m_textFiedBgImageNomal(AccountArtwork::image(QStringLiteral("hd_loginAndRegist_textFieldBg_Nomal")))
    , m_textFiedBgImageSelect(AccountArtwork::image(QStringLiteral("hd_loginAndRegist_textFieldBg_click")))
{
    setBackgroundColor(hex("#f8f4ef"));
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

ui::TextField* AccountFormPanel::addRow(const Row& row)
{
    auto* background = new ui::ImageView(QRectF(m_x0, row.y, kRowWidth, kRowHeight));
    background->setImage(m_textFiedBgImageNomal);
    background->setAutoresizingMask(kCentred);
    auto* separator = new ui::ImageView(QRectF(60, 5, 1, 40));
    separator->setImage(AccountArtwork::image(QStringLiteral("hd_loginAndRegist_textFieldBg_cellLine.png")));
    background->addSubview(separator);
    auto* icon = new ui::ImageView(QRectF(15, 10, 30, 30));
    icon->setImage(AccountArtwork::image(QLatin1String(row.icon)));
    background->addSubview(icon);
    addSubview(background);

    // The holder has the same frame as the background and is added after it, so the field lies
    // above the picture as a sibling, not as its child.
    auto* holder = new ui::View(QRectF(m_x0, row.y, kRowWidth, kRowHeight));
    holder->setAutoresizingMask(kCentred);
    addSubview(holder);
    auto* field = new ui::TextField(QRectF(72, 1, 258, 48));
    field->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setFont(UIFontMXFont::MXFontWithSize(17));
    field->setTextColor(hex("#333333"));
    field->setPlaceholder(row.placeholder);
    field->setSecureTextEntry(row.secure);
    field->setClearButtonMode(ui::TextField::ViewMode::WhileEditing);
    field->setAutoresizingMask(kCentred);
    field->setDelegate(this);
    holder->addSubview(field);

    // Both lists must grow together, since an index found in one is used in the other.
    m_fields << field;
    m_backgrounds << background;
    return field;
}

void AccountFormPanel::setbottomView(const Bottom& b)
{
    // The 50 is the row height, so the block starts at the bottom edge of the last row: with
    // lastRowY = 100 it covers 150 to 215.
    auto* block = new ui::View(QRectF(m_x0, b.lastRowY + 50, kRowWidth, 65));
    block->setAutoresizingMask(kCentred);
    addSubview(block);

    auto* prompt = new ui::Label(QRectF(0, 15, kRowWidth, 20));
    prompt->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    prompt->setFont(UIFontMXFont::MXFontWithSize(17));
    prompt->setTextColor(hex("#999999"));
    prompt->setText(b.prompt);
    block->addSubview(prompt);

    const QFont linkFont = UIFontMXFont::MXFontWithSize(20);
    const qreal w = QFontMetricsF(linkFont).horizontalAdvance(b.linkTitle);
    m_link = new ui::Button(QRectF(0, 40, kRowWidth, 24));
    m_link->setTitle(b.linkTitle, ui::Control::Normal);
    m_link->setTitle(b.linkTitle, ui::Control::Highlighted);
    m_link->titleLabel()->setFont(linkFont);
    m_link->setTitleColor(hex("#333333"), ui::Control::Normal);
    m_link->setTitleColor(hex("#0ea9e4"), ui::Control::Highlighted);
    // The button spans the row, so the right inset squeezes the title into its leftmost w points:
    // a title 80 wide gets an inset of 250. The underline below uses the same w and stays flush
    // with the text.
    m_link->setTitleEdgeInsets({0, 0, 0, kRowWidth - w});
    m_link->setTag(b.linkTag);
    m_link->addTarget(ui::Control::TouchUpInside, [this, tag = b.linkTag] { clickViewBtn(tag); }, this);
    block->addSubview(m_link);

    auto* underline = new ui::View(QRectF(0, 64, w, 1));
    underline->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#0ea9e4"), 0.6));
    block->addSubview(underline);

    // This overlaps the right end of the full-width link button; being added later, it lies on top
    // there.
    m_submit = new ui::Button(QRectF(206, 15, 124, 49));
    m_submit->setBackgroundImage(AccountArtwork::image(QLatin1String(b.submitNormal)), ui::Control::Normal);
    m_submit->setBackgroundImage(AccountArtwork::image(QLatin1String(b.submitPressed)), ui::Control::Highlighted);
    m_submit->setTag(b.submitTag);
    m_submit->addTarget(ui::Control::TouchUpInside, [this, tag = b.submitTag] { clickViewBtn(tag); }, this);
    block->addSubview(m_submit);
}

ui::ImageView* AccountFormPanel::rowBackground(const ui::TextField* field) const
{
    // The cast only satisfies the list's element type; the field is compared, not changed. A field
    // that addRow did not create gives null.
    const qsizetype i = m_fields.indexOf(const_cast<ui::TextField*>(field));
    return i < 0 ? nullptr : m_backgrounds[i];
}

QString AccountFormPanel::trimmed(const QString& text)
{
    // A tab is a control character to Unicode, not a space separator, so it is named separately.
    // Line breaks are control characters too and stop the trimming: "\t ab \n" becomes "ab \n".
    // Text that is all blank ends with start == end and gives an empty string.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0, end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

bool AccountFormPanel::textFieldShouldBeginEditing(ui::TextField* field)
{
    // All rows are repainted, so the highlight leaves the previous row even if its end of editing
    // is reported later.
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        m_backgrounds[i]->setImage(m_fields[i] == field ? m_textFiedBgImageSelect : m_textFiedBgImageNomal);
    return true;
}

void AccountFormPanel::textFieldDidEndEditing(ui::TextField* field)
{
    // Only this field's own row is reset, which leaves a highlight already given to another row
    // alone.
    if (ui::ImageView* background = rowBackground(field))
        background->setImage(m_textFiedBgImageNomal);
}

bool AccountFormPanel::textFieldShouldReturn(ui::TextField* field)
{
    const qsizetype i = m_fields.indexOf(field);
    // With two rows, Return in field 0 moves to field 1, and Return in field 1 submits. A field
    // not in the list has index -1 and submits as well.
    if (i >= 0 && i + 1 < m_fields.size())
        m_fields[i + 1]->becomeFirstResponder();
    else
        submit();
    return true;
}

void AccountFormPanel::resignAll()
{
    // The panel keeps no record of which field is being edited, so each one is asked to resign.
    for (auto it = m_fields.rbegin(); it != m_fields.rend(); ++it)
        (*it)->resignFirstResponder();
}
