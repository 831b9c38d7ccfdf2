#pragma once

#include "ui/View.h"

namespace ui {
class Label;
}

// The bar across the top of a list page: a stretchable ground, the page title on the left and a
// size text on the right, both set by the host.
class CollectionListHeadView : public ui::View {
    Q_OBJECT
public:
    explicit CollectionListHeadView(const QRectF& frame);

    // For a new orientation: the bar's frame, and the title across the new width at y 15.
    void setCollectionListHeadViewFrame(const QRectF& frame);
    void layoutSubviews() override;

    ui::Label* collectionTitelLable() const { return m_title; }
    void setCollectionTitelLable(ui::Label* label) { m_title = label; }
    ui::Label* sizeLabel() const { return m_size; }
    void setSizeLabel(ui::Label* label) { m_size = label; }

private:
    ui::Label* m_title = nullptr;
    ui::Label* m_size = nullptr;
};
