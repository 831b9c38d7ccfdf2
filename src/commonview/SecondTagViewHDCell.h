#pragma once

#include "ui/Button.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// One tab of the secondary tab strip, 180 x 60: a title, a grey tip line under it, a count badge
// after the title and an optional icon on the left or right. Layout type 0 is the narrow
// (portrait) panel, any other the wide one with room for a left icon.
class SecondTagViewHDCell : public ui::Button {
    Q_OBJECT
public:
    static constexpr qreal kWidth = 180;
    static constexpr qreal kHeight = 60;

    explicit SecondTagViewHDCell(const QString& title);

    void setCellType(int type);
    void setIconType(int type);
    void setIconImage(const QImage& image, const QImage& highlighted);
    void setImgNumBackImage(const QImage& image);
    void setTxtTip(const QString& tip);
    // "99+" from 100 up; the badge fades in (or out for 0) over 0.25 s.
    void setNumTip(int count);
    // The title turns blue and the icon shows its highlighted image; the selected background
    // image follows the button's own selected state.
    void setSelected(bool selected);
    void setBackgroundImage(const QImage& normal, const QImage& selected);

    int cellType() const { return m_cellType; }
    int iconType() const { return m_iconType; }
    int numTip() const { return m_numTip; }
    QString txtTip() const { return m_txtTip; }
    ui::Label* labelTxt() const { return m_labelTxt; }
    ui::Label* labelTip() const { return m_labelTip; }
    ui::Label* labelNumTip() const { return m_labelNumTip; }
    ui::ImageView* imgIconView() const { return m_imgIconView; }
    ui::ImageView* imgNumBack() const { return m_imgNumBack; }
    ui::ImageView* bottomLineView() const { return m_bottomLineView; }

private:
    void placeBadge();

    ui::ImageView* m_imgIconView = nullptr;
    ui::Label* m_labelTxt = nullptr;
    ui::ImageView* m_imgNumBack = nullptr;
    ui::Label* m_labelNumTip = nullptr;
    ui::Label* m_labelTip = nullptr;
    ui::ImageView* m_bottomLineView = nullptr;
    int m_cellType = 0;
    int m_iconType = 0;
    int m_numTip = 0;
    QString m_txtTip;
};
