#pragma once

#include "commonview/HDSmallSimpleTableView.h"

#include <QVariantList>

#include <atomic>

// The song table of a keyword search: the paging online table with, when the search found a
// singer, a singer header row of 103 pt at the top (picture, name, song and album counts) that
// moves every song row down by one. A tap on the header row reaches the delegate as row 0 with
// the first song's record; song taps are not held back by the one-second guard.
class HDSearchSimpleTableView : public HDSmallSimpleTableView {
    Q_OBJECT
public:
    explicit HDSearchSimpleTableView(const QRectF& frame);

    qint32 albumcount() const { return m_albumcount; }
    void setAlbumcount(qint32 count) { m_albumcount = count; }
    qint32 songcount() const { return m_songcount; }
    void setSongcount(qint32 count) { m_songcount = count; }

    // [singer name, picture bytes]: the header row on screen shows the picture.
    void refreshSingerHeadImageView(const QVariantList& entries);

    int numberOfRows(ui::TableView* table, int section) override;
    qreal heightForRow(ui::TableView* table, const ui::IndexPath& path) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    void didSelectRow(ui::TableView* table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;

private:
    bool hasSingerRow() const;
    ui::TableViewCell* singerRow(ui::TableView* table);

    std::atomic<qint32> m_albumcount{0};
    std::atomic<qint32> m_songcount{0};
};
