#pragma once

#include "ui/View.h"

namespace ui {

class ImageView;
class Label;
class TableView;

// A row of a table. Content goes into contentView; the labels and the image view are made on
// first use. A cell that scrolls out of sight waits in its table under its reuse identifier.
class TableViewCell : public View {
    Q_OBJECT
public:
    enum class Style { Default, Subtitle };
    enum class SelectionStyle { None, Blue, Gray };

    explicit TableViewCell(Style style = Style::Default, const QString& reuseIdentifier = QString());

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    View* contentView() const { return m_contentView; }
    Label* textLabel();
    Label* detailTextLabel();
    ImageView* imageView();

    View* backgroundView() const { return m_backgroundView; }
    void setBackgroundView(View* view);
    View* selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(View* view);
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // Called when the table hands the cell out again.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

protected:
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    friend class TableView;
    TableView* table() const;
    void placeBackground(View* view, qsizetype index);
    void refreshSelectionLook();

    QString m_reuseIdentifier;
    Style m_style;
    View* m_contentView;
    Label* m_textLabel = nullptr;
    Label* m_detailTextLabel = nullptr;
    ImageView* m_imageView = nullptr;
    View* m_backgroundView = nullptr;
    View* m_selectedBackgroundView = nullptr;
    SelectionStyle m_selectionStyle = SelectionStyle::Blue;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_separator = false;
    QColor m_separatorColor;
};

} // namespace ui
