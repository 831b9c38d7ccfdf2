#pragma once

#include <QString>

class HDTipsView;
namespace ui {
class View;
}

// What the local music screens say in tips of their own: the failures of list changes (shown
// through the add worker's overlay, as their screens' other results are) and the loading tip
// each page lays over itself while it fills.
class LocalTips {
public:
    // A change of the local lists that the library could not keep.
    static inline const QString kListNotCreated = QStringLiteral("新建列表失败");
    static inline const QString kListNotRenamed = QStringLiteral("重命名列表失败");
    static inline const QString kListNotDeleted = QStringLiteral("删除列表失败");
    static inline const QString kSongsNotRemoved = QStringLiteral("移出歌曲失败");

    LocalTips() = delete;

    // "加载中..." with a spinner, 200 x 30, centred in host and kept centred; main thread.
    static HDTipsView* addLoadingTip(ui::View* host);
};
