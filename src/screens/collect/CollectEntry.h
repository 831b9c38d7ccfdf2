#pragma once

#include "library/SongInfo.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class AppTips;
class MubixHDViewController;
namespace ui {
class View;
}

// Where other screens open the collection screens.
class CollectEntry {
public:
    CollectEntry() = delete;
    // The add-to-list dialog for the songs, over the root screen (one at a time; a new one
    // replaces the last). Callers check that songs are chosen first. Answers the dialog's view,
    // which the opening screen takes off the screen when a push message opens another page.
    static ui::View* showAddToListDialog(const QList<SongInfoPtr>& songs);
    // The dialog that collects every song of an online list or album into a new list named title.
    // Answers the dialog's view, as above.
    static ui::View* showAlbumAddToListDialog(const QList<SongInfoPtr>& songs, const QString& title);
    // The page of the user's cloud lists (the Mine hub's cloud tab shows it).
    static std::shared_ptr<MubixHDViewController> makeCloudListsPage(const QString& title = QStringLiteral("网络收藏"));
    // The cloud list controller's tips (an edit's outcome) go to the application-wide bubble that
    // tips answers, each after the add worker's overlay is taken down: its spinner ("移出中，请稍候...",
    // say) waits for exactly that answer. Installed at start-up.
    static void installCloudListTips(std::function<AppTips*()> tips);
    // Drops the held dialogs and the cloud list tips (tests, shutdown).
    static void reset();
};
