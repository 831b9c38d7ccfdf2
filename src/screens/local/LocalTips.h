#pragma once

#include <QString>

class HDTipsView;
namespace ui {
class View;
}

// The tips of the local music screens over the root screen: one at a time, a new one replacing
// the old. Callable from any thread; the tip shows on the main thread.
class LocalTips {
public:
    static inline const QString kNotChosen = QStringLiteral("你还没选择歌曲");
    // A change of the local lists that the library could not keep.
    static inline const QString kListNotCreated = QStringLiteral("新建列表失败");
    static inline const QString kListNotRenamed = QStringLiteral("重命名列表失败");
    static inline const QString kListNotDeleted = QStringLiteral("删除列表失败");
    static inline const QString kSongsNotRemoved = QStringLiteral("移出歌曲失败");

    LocalTips() = delete;

    // A plain tip, gone after a second.
    static void showFinished(const QString& text);
    // A tip with a spinner that stays until the next tip.
    static void showWorking(const QString& text);
    // "你还没选择歌曲" for a second.
    static void showNotChosen() { showFinished(kNotChosen); }
    // A 200 x 30 tip centred in host and kept centred, with the text and the type; main thread.
    static HDTipsView* addCentredTip(ui::View* host, const QString& text, int type);
    // "加载中..." with a spinner, centred in host; main thread.
    static HDTipsView* addLoadingTip(ui::View* host);
    // The tip on screen, or null; main thread.
    static HDTipsView* current();
};
