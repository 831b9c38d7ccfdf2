#pragma once

#include "screens/home/HomeGridSection.h"

// The rankings of the library home (the first 17 of up to 1000); a tile opens the ranking.
class RangeView : public HomeGridSection {
    Q_OBJECT
public:
    static const QString kUniqueCode; // "Range__Uni_000"

    explicit RangeView(const QString& title = QString());

protected:
    bool isOwnReply(const NetListReplyPtr& reply) const override;
    QList<Entry> entriesOf(const NetListReplyPtr& reply) const override;
    void openEntry(int index, const QImage& icon) override;
    void reportLoaded() override;
};
