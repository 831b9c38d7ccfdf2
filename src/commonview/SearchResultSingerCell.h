#pragma once

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

#include <QPointer>
#include <QString>

// The name of the singer that the current keyword search found; a null text when it found none.
// The search page writes it before it refills its result table. Main thread only.
extern QString g_singerSearchIndexName;

// The singer header row at the top of a song search result: the singer's picture (tag 110), name
// and counts, and an arrow at the right end.
class SearchResultSingerCell : public ui::TableViewCell {
    Q_OBJECT
public:
    SearchResultSingerCell(ui::TableViewCell::Style style, const QString& reuseIdentifier);

    ui::ImageView* singerView() const { return m_singerView; }
    ui::Label* titleLabel() const { return m_titleLabel; }
    ui::Label* countLabel() const { return m_countLabel; }
    ui::ImageView* moreView() const { return m_moreView; }

    static constexpr int kSingerViewTag = 110;

private:
    QPointer<ui::ImageView> m_singerView;
    QPointer<ui::Label> m_titleLabel;
    QPointer<ui::Label> m_countLabel;
    QPointer<ui::ImageView> m_moreView;
};
