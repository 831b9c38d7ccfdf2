#pragma once

#include "ui/TextFieldDelegate.h"
#include "ui/View.h"

#include <QPointer>

#include <functional>

namespace ui {
class ImageView;
class TextField;
} // namespace ui

// The name field of the list name dialog: a text field of at most 20 characters (UTF-16
// units, as typed or pasted; a longer edit is refused whole) on a background picture that
// lights up while editing, with a clear button while editing.
class PlayListTextFiledView : public ui::View, public ui::TextFieldDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 20;

    explicit PlayListTextFiledView(const QRectF& frame);

    ui::TextField* playListTextField() const { return m_field; }
    ui::ImageView* textFieldBgImageView() const { return m_background; }
    // Return with a non-blank name sends the text here; without a receiver Return does nothing.
    void setReturnHandler(std::function<void(const QString&)> handler) { m_doReturnKey = std::move(handler); }

    bool shouldChangeCharacters(ui::TextField* field, int location, int length, const QString& replacement) override;
    bool textFieldShouldReturn(ui::TextField* field) override;
    void textFieldDidBeginEditing(ui::TextField* field) override;
    void textFieldDidEndEditing(ui::TextField* field) override;

private:
    ui::TextField* m_field = nullptr;
    ui::ImageView* m_background = nullptr;
    std::function<void(const QString&)> m_doReturnKey;
};
