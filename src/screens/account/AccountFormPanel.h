#pragma once

#include "ui/TextFieldDelegate.h"
#include "ui/View.h"

#include <QImage>
#include <QList>

namespace ui {
class Button;
class ImageView;
class TextField;
} // namespace ui

// What the login and the registration panels share: rows of a picture, an icon and a text field
// centred in the panel, the row picture that follows the field being edited, and the block under
// the last row with a prompt, a text link (hdLoginBtn) and the picture button that submits
// (hdRegistBtn). Both buttons call clickViewBtn with their tag.
class AccountFormPanel : public ui::View, public ui::TextFieldDelegate {
    Q_OBJECT
public:
    ui::Button* hdLoginBtn() const { return m_link; }
    ui::Button* hdRegistBtn() const { return m_submit; }
    QList<ui::TextField*> fields() const { return m_fields; }
    // The row picture behind a field.
    ui::ImageView* rowBackground(const ui::TextField* field) const;

    // The text as the panels read it: Unicode space separators and tabs trimmed at both ends,
    // line breaks kept.
    static QString trimmed(const QString& text);

    bool textFieldShouldBeginEditing(ui::TextField* field) override;
    void textFieldDidEndEditing(ui::TextField* field) override;
    bool textFieldShouldReturn(ui::TextField* field) override;

protected:
    explicit AccountFormPanel(const QRectF& frame);

    struct Row {
        qreal y;
        const char* icon;
        QString placeholder;
        bool secure;
    };
    ui::TextField* addRow(const Row& row);
    struct Bottom {
        qreal lastRowY;
        QString prompt;
        QString linkTitle;
        int linkTag;
        const char* submitNormal;
        const char* submitPressed;
        int submitTag;
    };
    void setbottomView(const Bottom& bottom);

    virtual void clickViewBtn(int tag) = 0;
    // Return in the last field.
    virtual void submit() = 0;
    void resignAll();

private:
    qreal m_x0;
    QImage m_textFiedBgImageNomal;
    QImage m_textFiedBgImageSelect;
    QList<ui::TextField*> m_fields;
    QList<ui::ImageView*> m_backgrounds;
    ui::Button* m_link = nullptr;
    ui::Button* m_submit = nullptr;
};
