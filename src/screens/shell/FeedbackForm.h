#pragma once

#include "settings/DownloadHelperDelegate.h"
#include "ui/TextFieldDelegate.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class OperationQueue;
namespace ui {
class Button;
class ImageView;
class Label;
class TextField;
class View;
}

// The feedback form of the settings menu, 600 x 650: a message of up to 400 counted units, a
// remembered contact of up to 50 characters and a send button. Sending posts both with facts
// about the device to the configured feedback service; the outcome shows as a tip. Main thread,
// except the request's answer, which is handed back to it.
class FeedbackForm : public QObject, public ui::TextFieldDelegate {
    Q_OBJECT
public:
    static constexpr int kMessageLimit = 400;
    static constexpr int kContactLimit = 50;

    // tip shows a text in the menu's bubble; close slides the form out and closes the menu.
    FeedbackForm(std::function<void(const QString&)> tip, std::function<void()> close);
    ~FeedbackForm() override;

    // Builds the form in parent, below its bottom edge; the caller slides it in.
    ui::View* build(ui::View* parent);
    ui::View* formView() const { return m_fbBgView; }
    ui::TextField* message() const { return m_message; }
    ui::TextField* contact() const { return m_contact; }
    ui::Label* hasCountLabel() const { return m_labelHasCount; }
    ui::Button* sendButton() const { return m_comitbutton; }

    // Bytes of the text in GB 18030, plus 1, halved: a Chinese character counts 1.
    static int checkHasCount(const QString& text);
    static QString feedbackUrl();
    void sendmess();

    bool shouldChangeCharacters(ui::TextField* field, int location, int length, const QString& replacement) override;
    bool textFieldShouldBeginEditing(ui::TextField* field) override;
    bool textFieldShouldEndEditing(ui::TextField* field) override;

private:
    class Answer;
    void httpsend();
    void refreshHashCount();
    void answered(bool ok);

    std::function<void(const QString&)> m_tip;
    std::function<void()> m_close;
    QPointer<ui::View> m_fbBgView;
    ui::ImageView* m_inpuBackView = nullptr;
    ui::ImageView* m_contactBackView = nullptr;
    ui::TextField* m_message = nullptr;
    ui::TextField* m_contact = nullptr;
    ui::Label* m_labelHasCount = nullptr;
    ui::Button* m_comitbutton = nullptr;
    std::shared_ptr<OperationQueue> m_httpQueue;
    std::shared_ptr<Answer> m_answer;
};
