/*
 * Lets the user type a list name, with a drawn ground behind the field and a cancel button beside
 * it. The ground image follows the editing state through the text field's delegate calls. Each
 * change is checked against the length limit before it is applied, and Return or the cancel button
 * is passed to the owner through the two callbacks.
 */
#include "screens/collect/AddAlertListTextFiledView.h"

#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "screens/collect/CollectArtwork.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/ImageView.h"
#include "ui/TextField.h"

AddAlertListTextFiledView::AddAlertListTextFiledView(const QRectF& frame)
    : ui::View(frame)
{
    // Added before the field so that it lies behind it. Both end at x = 300; the field starts 5
    // further right to keep the text off the border.
    m_ground = new ui::ImageView(QRectF(20, 6, 280, 35));
    m_ground->setImage(CollectArtwork::named(QStringLiteral("hdAddAlertCreatBg_nomal.png")));
    addSubview(m_ground);
    m_field = new ui::TextField(QRectF(25, 6, 275, 35));
    m_field->setBackgroundColor(Qt::transparent);
    m_field->setPlaceholder(QStringLiteral("请输入列表名称"));
    m_field->setFont(UIFontMXFont::MXFontWithSize(17));
    m_field->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#333333")));
    m_field->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_field->setClearButtonMode(ui::TextField::ViewMode::WhileEditing);
    m_field->setDelegate(this);
    addSubview(m_field);
    m_cancelBtn = new ui::Button(QRectF(321, 6, 50, 35));
    m_cancelBtn->setTag(1);
    ui::EscapeKey::answerWith(m_cancelBtn);
    m_cancelBtn->setImage(CollectArtwork::named(QStringLiteral("HdAddCreatFieldCancel_nomal.png")));
    m_cancelBtn->setImage(CollectArtwork::named(QStringLiteral("HdAddCreatFieldCancel_click.png")), ui::Control::Highlighted);
    m_cancelBtn->addTarget(
        ui::Control::TouchUpInside,
        [this] {
            // Looked up at the time of the tap, so the owner may set the callback after
            // construction.
            if (m_onCancel)
                m_onCancel();
        },
        this);
    addSubview(m_cancelBtn);
}

void AddAlertListTextFiledView::textFieldDidBeginEditing(ui::TextField*)
{
    m_ground->setImage(CollectArtwork::named(QStringLiteral("hdAddAlertCreatBg_click.png")));
}

void AddAlertListTextFiledView::textFieldDidEndEditing(ui::TextField*)
{
    m_ground->setImage(CollectArtwork::named(QStringLiteral("hdAddAlertCreatBg_nomal.png")));
}

bool AddAlertListTextFiledView::shouldChangeCharacters(ui::TextField* field, int location, int length,
                                                       const QString& replacement)
{
    // A line break passes whatever the length, so a full field can still take Return.
    if (replacement == QLatin1String("\n"))
        return true;
    // Checks the length the text would have after the change: 18 characters with 2 replaced by 5
    // make 21, which is refused.
    return field->text().size() - length + replacement.size() <= kMaxLength && location >= 0;
}

bool AddAlertListTextFiledView::textFieldShouldReturn(ui::TextField* field)
{
    // Trimming serves only this check; the owner gets the text as typed, outer spaces included.
    if (field->text().trimmed().isEmpty())
        return false;
    if (m_onReturn)
        m_onReturn(field->text());
    return true;
}
