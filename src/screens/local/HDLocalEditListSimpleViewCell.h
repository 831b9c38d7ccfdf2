#pragma once

#include "commonview/HDSimpleTableViewCell.h"

// A row of the add-songs page's song list in its ranking form: the rank as a picture at the left
// end, the title, and a count at the right end. Like every song row it only builds and holds its
// views; whoever fills the row sets the picture and the texts.
class HDLocalEditListSimpleViewCell : public HDSimpleTableViewCell {
    Q_OBJECT
public:
    static constexpr qreal kCountWidth = 110;

    // A new ranking row; the caller owns it until a table or view takes it.
    static HDLocalEditListSimpleViewCell* rang_initWithStyle(ui::TableViewCell::Style style,
                                                              const QString& reuseIdentifier);

    ui::ImageView* rankImageView() const { return m_rankImageView; }
    ui::Label* countLabel() const { return m_countLabel; }

private:
    HDLocalEditListSimpleViewCell(ui::TableViewCell::Style style, const QString& reuseIdentifier);

    ui::ImageView* m_rankImageView = nullptr;
    ui::Label* m_countLabel = nullptr;
};
