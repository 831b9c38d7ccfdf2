/*
 * Builds the feedback form, limits what may be typed into it and posts the message with its
 * contact. The send button runs sendmess, whose checks lead to httpsend; that queues a job with an
 * Answer as its delegate. The Answer passes the outcome to answered(), which shows a tip and, on
 * success, closes the form a second later. build() has to come before sending or a field callback,
 * since it makes the views these use.
 */
#include "screens/shell/FeedbackForm.h"

#include "foundation/CodePage.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "screens/shell/SettingPanelParts.h"
#include "screens/shell/ShellLog.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/OperationQueue.h"
#include "settings/feedback.h"
#include "settings/httpthread.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

// Hears the job on its thread and hands the outcome to the form on the main thread; the form
// may be gone by then.
class FeedbackForm::Answer : public DownloadHelperDelegate {
public:
    explicit Answer(FeedbackForm* form)
        : m_form(form)
    {
    }
    void didReceiveData(const QByteArray&, const QString&) override { deliver(true); }
    void netError(const QString& error, const QString&) override
    {
        qCWarning(lcShell) << "Feedback not sent:" << error;
        deliver(false);
    }

private:
    void deliver(bool ok)
    {
        // The lambda takes this copy rather than the Answer, so it still works if the Answer is
        // destroyed before the main thread gets to it.
        QPointer<FeedbackForm> form = m_form;
        platform::performOnMain([form, ok] {
            if (form)
                form->answered(ok);
        });
    }
    QPointer<FeedbackForm> m_form;
};

using Parts = SettingPanelParts;

// Both callbacks are called without a test for emptiness, so the caller must pass real ones: an
// empty std::function throws when called.
FeedbackForm::FeedbackForm(std::function<void(const QString&)> tip, std::function<void()> close)
    : m_tip(std::move(tip))
    , m_close(std::move(close))
{
}

FeedbackForm::~FeedbackForm() = default;

// In GB 18030 an ASCII letter takes one byte and a common Chinese character two, and an odd byte
// rounds up: "abc" gives (3 + 1) / 2 = 2, "你好" gives (4 + 1) / 2 = 2, and empty text 0.
int FeedbackForm::checkHasCount(const QString& text)
{
    // Text the encoder gives no value for is measured in UTF-8, where a common Chinese character
    // takes three bytes and so counts 2.
    const QByteArray bytes = CodePage::encode(text, CodePage::kGb18030).value_or(text.toUtf8());
    return int((bytes.size() + 1) / 2);
}

QString FeedbackForm::feedbackUrl()
{
    // The query is appended as it stands, so the configured address must not carry one of its own.
    return CdnProtocol::cndprotocol()->getValueForKey(QStringLiteral("feedback")) + QStringLiteral("?cmd=501");
}

ui::View* FeedbackForm::build(ui::View* parent)
{
    m_fbBgView = SettingPanelParts::centredPanel(parent, QSizeF(600, 650));
    ui::ImageView* top = SettingPanelParts::titleBar(QRectF(0, 0, 600, 56), QStringLiteral("hd_feedback_top.png"),
                                                     QStringLiteral("意见反馈"));
    top->addSubview(SettingPanelParts::closeButton(QRectF(535, 3, 50, 50), ui::EdgeInsets{10.5, 10.5, 10.5, 10.5}, 5,
                                                   [this] { m_close(); }, this));

    auto* body = new ui::ImageView(QRectF(0, 0, 600, 367));
    body->setImage(ui::Image::named(QStringLiteral("hd_feedback_body.png")));
    body->setBackgroundColor(Parts::hex("#f4f1ec"));
    body->setUserInteractionEnabled(true);

    m_inpuBackView = new ui::ImageView(QRectF(23, 79, 552, 146));
    m_inpuBackView->setImage(ui::Image::named(QStringLiteral("weiboInputFrame-normal.png")));
    m_inpuBackView->setHighlightedImage(ui::Image::named(QStringLiteral("weiboInputFrame-on.png")));
    m_inpuBackView->setBackgroundColor(Qt::white);
    m_inpuBackView->setUserInteractionEnabled(true);
    m_message = new ui::TextView(QRectF(10, 10, 532, 106));
    m_message->setFont(UIFontMXFont::MXFontWithSize(14));
    m_message->setTextColor(Parts::hex("#333333"));
    m_message->setClipsToBounds(true);
    m_message->setDelegate(this);
    m_message->addTarget(ui::Control::EditingChanged, [this] { refreshHashCount(); }, this);
    m_inpuBackView->addSubview(m_message);
    m_labelHasCount = new ui::Label(QRectF(500, 120, 30, 20));
    m_labelHasCount->setText(QString::number(kMessageLimit));
    m_labelHasCount->setTextAlignment(Qt::AlignRight);
    m_labelHasCount->setTextColor(Parts::hex("#333333"));
    m_inpuBackView->addSubview(m_labelHasCount);
    body->addSubview(m_inpuBackView);

    m_contactBackView = new ui::ImageView(QRectF(103, 240, 472, 45));
    m_contactBackView->setImage(ui::Image::named(QStringLiteral("feedback_contact_input_nomal.png")));
    m_contactBackView->setHighlightedImage(ui::Image::named(QStringLiteral("feedback_contact_input_click.png")));
    m_contactBackView->setBackgroundColor(Qt::white);
    m_contactBackView->setUserInteractionEnabled(true);
    m_contact = new ui::TextField(QRectF(5, 5, 462, 35));
    m_contact->setText(ConfigProtocol::getUsercontact());
    m_contact->setPlaceholder(QStringLiteral("输入您的手机/QQ/邮箱"));
    m_contact->setFont(UIFontMXFont::MXFontWithSize(15));
    m_contact->setTextColor(Parts::hex("#333333"));
    m_contact->setDelegate(this);
    m_contact->setTag(1);
    m_contact->setClipsToBounds(true);
    m_contactBackView->addSubview(m_contact);
    body->addSubview(m_contactBackView);
    auto* caption = new ui::Label(QRectF(23, 240, 80, 45));
    caption->setText(QStringLiteral("联系方式："));
    caption->setFont(UIFontMXFont::MXFontWithSize(15));
    caption->setTextColor(Parts::hex("#333333"));
    body->addSubview(caption);

    m_comitbutton = new ui::Button(QRectF(473, 298, 102, 40));
    m_comitbutton->setTitle(QStringLiteral("发送"));
    m_comitbutton->setBackgroundImage(ui::Image::named(QStringLiteral("feedback_btn_normal.png")));
    m_comitbutton->setBackgroundImage(ui::Image::named(QStringLiteral("feedback_btn_click.png")),
                                      ui::Control::Highlighted);
    m_comitbutton->setBackgroundColor(Parts::hex("#53acdd"));
    m_comitbutton->addTarget(ui::Control::TouchDown, [this] { sendmess(); }, this);
    body->addSubview(m_comitbutton);
    // Added after the body, which also starts at y 0, so that the title bar and its close button
    // lie over the body's top 56 points.
    body->addSubview(top);
    m_fbBgView->addSubview(body);
    m_message->becomeFirstResponder();
    // The top edge sits at the parent's height, just out of sight, while x keeps the centring.
    m_fbBgView->setFrame(m_fbBgView->frame().x(), parent->height(), 600, 650);
    return m_fbBgView;
}

// Judges the text as it would be after the edit, so a full field still accepts deletions, and
// replacements that keep it within the limit.
bool FeedbackForm::shouldChangeCharacters(ui::TextField* field, int location, int length, const QString& replacement)
{
    QString after = field->text();
    after.replace(location, length, replacement);
    if (field == m_message) {
        // 800 bytes count (800 + 1) / 2 = 400 and pass; one byte more gives 802 / 2 = 401 and is
        // refused.
        return checkHasCount(after) <= kMessageLimit;
    }
    if (replacement == QStringLiteral("\n"))
        return true;
    // Counted in UTF-16 units, not in the halved bytes of the message: 50 pass, 51 do not.
    return after.size() <= kContactLimit;
}

bool FeedbackForm::textFieldShouldBeginEditing(ui::TextField* field)
{
    (field == m_message ? m_inpuBackView : m_contactBackView)->setHighlighted(true);
    return true;
}

bool FeedbackForm::textFieldShouldEndEditing(ui::TextField* field)
{
    (field == m_message ? m_inpuBackView : m_contactBackView)->setHighlighted(false);
    return true;
}

void FeedbackForm::refreshHashCount()
{
    m_labelHasCount->setText(QString::number(kMessageLimit - checkHasCount(m_message->text())));
}

void FeedbackForm::sendmess()
{
    if (!MXCommonTools::connectedToNetwork()) {
        m_tip(QStringLiteral("联网失败"));
        return;
    }
    // Stored ahead of the emptiness checks, so the contact is remembered even when the message is
    // still missing; without a network this is not reached.
    ConfigProtocol::setUserContact(m_contact->text());
    if (m_contact->text().isEmpty())
        m_tip(QStringLiteral("请输入联系方式"));
    else if (m_message->text().isEmpty())
        m_tip(QStringLiteral("请输入反馈内容"));
    else
        httpsend();
}

// The body's values are escaped by feedback::messageRequest.
void FeedbackForm::httpsend()
{
    // Queue and answer are members so that they outlast this call; a further send replaces both.
    m_httpQueue = std::make_shared<OperationQueue>();
    const QByteArray body = feedback::messageRequest(m_message->text(), m_contact->text());
    auto job = httpthread::initGzipWithRequestPostData(feedbackUrl(), body);
    job->setUserAgent(QStringLiteral("Feedback"));
    job->setMessgage(QStringLiteral("feedback"));
    m_answer = std::make_shared<Answer>(this);
    job->setHttpdelegate(m_answer);
    m_httpQueue->addOperation(job);
    m_message->setText(QString());
}

void FeedbackForm::answered(bool ok)
{
    if (!ok) {
        m_tip(QStringLiteral("网络出现异常"));
        return;
    }
    m_tip(QStringLiteral("发布成功，感谢您的反馈"));
    QPointer<FeedbackForm> self(this);
    // The delay leaves the thanks on view before the form closes. The form may be destroyed within
    // that second, hence the guarded pointer.
    platform::Clock::shared()->schedule(1000, this, [self] {
        if (self)
            self->m_close();
    });
}
