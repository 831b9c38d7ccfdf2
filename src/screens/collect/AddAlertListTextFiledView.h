#pragma once

#include "ui/TextFieldDelegate.h"
#include "ui/View.h"

#include <functional>

namespace ui {
class Button;
class ImageView;
class TextField;
} // namespace ui

// The name field of the add-to-list dialog: at most 20 characters; Return with a text that is
// not blank reports it, the cancel button asks to close the field.
class AddAlertListTextFiledView : public ui::View, public ui::TextFieldDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 20;

    explicit AddAlertListTextFiledView(const QRectF& frame);

    void setOnReturn(std::function<void(const QString& text)> onReturn) { m_onReturn = std::move(onReturn); }
    void setOnCancel(std::function<void()> onCancel) { m_onCancel = std::move(onCancel); }

    ui::TextField* addAlertplayListTextField() const { return m_field; }
    ui::Button* cancelBtn() const { return m_cancelBtn; }

    void textFieldDidBeginEditing(ui::TextField*) override;
    void textFieldDidEndEditing(ui::TextField*) override;
    bool shouldChangeCharacters(ui::TextField* field, int location, int length, const QString& replacement) override;
    bool textFieldShouldReturn(ui::TextField* field) override;

private:
    ui::ImageView* m_ground = nullptr;
    ui::TextField* m_field = nullptr;
    ui::Button* m_cancelBtn = nullptr;
    std::function<void(const QString&)> m_onReturn;
    std::function<void()> m_onCancel;
};
