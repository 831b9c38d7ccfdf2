#pragma once

#include "screens/home/HomeGridSection.h"

// The hot singers of the library home; a tile opens the singer's song page.
class HDHotSingerView : public HomeGridSection {
    Q_OBJECT
public:
    static const QString kUniqueCode; // "Singer__Uni_000"

    explicit HDHotSingerView(const QString& title = QString());

protected:
    bool isOwnReply(const NetListReplyPtr& reply) const override;
    QList<Entry> entriesOf(const NetListReplyPtr& reply) const override;
    void openEntry(int index, const QImage& icon) override;
    void reportLoaded() override;
};
