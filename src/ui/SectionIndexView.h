#pragma once

#include "ui/View.h"

#include <QStringList>
#include <functional>

namespace ui {

// The strip of section titles along a table's right edge; touching or sliding along it picks
// the title under the finger.
class SectionIndexView : public View {
    Q_OBJECT
public:
    static constexpr qreal kWidth = 30;

    explicit SectionIndexView(std::function<void(int index)> picked);

    QStringList titles() const { return m_titles; }
    void setTitles(const QStringList& titles);
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor& color);
    // The title index at a height in this view; -1 when there are no titles.
    int indexAt(qreal y) const;

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

protected:
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    qreal rowHeight() const;
    qreal topMargin() const;
    void pick(const Touch& touch);

    QStringList m_titles;
    QColor m_color = QColor(0x64, 0x64, 0x64);
    std::function<void(int)> m_picked;
    int m_last = -1;
    bool m_touching = false;
};

} // namespace ui
