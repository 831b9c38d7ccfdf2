#pragma once

#include "screens/home/HomeGridSection.h"

// The recommended song lists of the library home; a tile opens the list's page.
class SonglistView : public HomeGridSection {
    Q_OBJECT
public:
    static const QString kUniqueCode; // "SongList__Uni_000"

    explicit SonglistView(const QString& title = QString());

protected:
    bool isOwnReply(const NetListReplyPtr& reply) const override;
    QList<Entry> entriesOf(const NetListReplyPtr& reply) const override;
    void openEntry(int index, const QImage& icon) override;
    void reportLoaded() override;
};
