#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

#include <QPointer>

// The cell of one song row: sequence number, title, HQ and new flags after the title, and either
// the play-later and download buttons at the right end (cell style 0) or a check image at the
// left end (cell style 1, edit mode). The cell only builds and holds its views; the table sets
// their texts, colours, places and actions for every row. Any other style builds neither the
// buttons nor the check image.
class HDSimpleTableViewCell : public ui::TableViewCell {
    Q_OBJECT
public:
    enum CellStyle { NormalRow = 0, EditRow = 1 };

    HDSimpleTableViewCell(ui::TableViewCell::Style style, const QString& reuseIdentifier, int cellStyle);

    // nullptr where the style builds no such view. The setters hold another view without adding
    // it to the cell or removing the old one.
    ui::Label* sequenceLabel() const { return m_sequenceLabel; }
    void setSequenceLabel(ui::Label* label) { m_sequenceLabel = label; }
    ui::Label* titleLabel() const { return m_titleLabel; }
    void setTitleLabel(ui::Label* label) { m_titleLabel = label; }
    ui::Button* cueButton() const { return m_cueButton; }
    void setCueButton(ui::Button* button) { m_cueButton = button; }
    ui::ImageView* hdFlagImageView() const { return m_hdFlagImageView; }
    void setHdFlagImageView(ui::ImageView* view) { m_hdFlagImageView = view; }
    ui::ImageView* newFlagImageView() const { return m_newFlagImageView; }
    void setNewFlagImageView(ui::ImageView* view) { m_newFlagImageView = view; }
    ui::ImageView* checkView() const { return m_checkView; }
    void setCheckView(ui::ImageView* view) { m_checkView = view; }
    ui::Button* downloadBtn() const { return m_downloadBtn; }
    void setDownloadBtn(ui::Button* button) { m_downloadBtn = button; }
    ui::ImageView* separatorView() const { return m_separatorView; }
    void setSeparatorView(ui::ImageView* view) { m_separatorView = view; }

private:
    ui::Button* makeRowButton(const QRectF& frame, const QString& image, const QString& pressedImage);

    // Guarded: a view the cell holds may be taken out and deleted by its new owner.
    QPointer<ui::Label> m_sequenceLabel;
    QPointer<ui::Label> m_titleLabel;
    QPointer<ui::Button> m_cueButton;
    QPointer<ui::ImageView> m_hdFlagImageView;
    QPointer<ui::ImageView> m_newFlagImageView;
    QPointer<ui::ImageView> m_checkView;
    QPointer<ui::Button> m_downloadBtn;
    QPointer<ui::ImageView> m_separatorView;
};
