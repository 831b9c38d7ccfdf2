#pragma once

#include "commonview/HDdelectAlertViewDelegate.h"
#include "foundation/MXCommonTools.h"
#include "platform/PendingCall.h"
#include "screens/local/LocalItemInfo.h"
#include "screens/local/LocalSongListPage.h"

#include <memory>
#include <optional>
#include <variant>

class HDdelectAlertView;
class HDLocalMusicListSimpTableView;

// "本地音乐": the songs of the music folder and the song files of the application, sorted by
// title under the letter index. Plays, queues and adds to lists like every song list; deletes
// song files after a confirmation (songs of the music folder cannot be deleted); keeps the
// music folder's songs imported while it shows.
class HDLocalMusicListViewController : public LocalSongListPage, public HDdelectAlertViewDelegate {
    Q_OBJECT
public:
    static constexpr qint64 kImportCheckDelayMs = 500;
    // The music folder is imported again once it has been quiet this long after a change.
    static constexpr qint64 kLibraryQuietMs = 5000;
    static inline const QString kImportDone = QStringLiteral("同步完成");

    explicit HDLocalMusicListViewController(const QString& title = QStringLiteral("本地音乐"));
    ~HDLocalMusicListViewController() override;

    // Reads the songs on a worker and shows them once read; "notification_update_localmusiccount"
    // tells that the rows are in.
    void fillContent() override;
    // An entry of collectionListArray: a song of the list, or a local play list.
    using ListEntry = std::variant<SongInfoPtr, LocalItemInfo>;
    // The songs in row order after a fill; the user's local play lists after loadLocalPlayLists.
    const QList<ListEntry>& collectionListArray() const { return m_collectionListArray; }
    // Puts the user's local play lists, with their song counts, into collectionListArray; the
    // rows stay as they are.
    void loadLocalPlayLists();

    // The music folder changed: iPodMediaLibraryChanged runs 5 s after the last change, a run
    // still pending being dropped. The page does not follow the library's changes itself: the
    // library's watcher does, and its "ipod_itools_senddatafinish" reaches iPodMediaLibraryChanged.
    void mediaLibraryChanged();
    // Imports the music folder again, with its tip, unless the application is in the background
    // or an import runs; the songs that failed to play may be playable now.
    void iPodMediaLibraryChanged();
    // An import has ended: the list is loaded again on the main thread; any thread.
    void ipodSynFinish();
    void didClickRow(int row, const CellInfoPtr& selCellInfo) override;
    void doDelectAlertViewOkBtn(ui::Button* sender) override;
    void doDelectAlertViewCancelBtn(ui::Button* sender) override;

    HDLocalMusicListSimpTableView* musicTable() const;
    HDdelectAlertView* delectAlertView() const { return m_delectAlert.get(); }
    // The songs the confirmation would delete.
    QList<SongInfoPtr> m_delSongs() const { return m_toDelete; }

    // Whether a song of the music folder (never deleted).
    static bool isIpodMusicInfo(const SongInfoPtr& song);

protected:
    void viewDidLoad() override;
    HDEditSimpleTableView* makeTable(const QRectF& frame) override;
    Bars bars() const override;
    int playListType() const override;
    bool handleHeadButton(PageHeadView* bar, ui::Button* button, int type) override;
    void receivePushNotificationNeedSkip() override;

private:
    void registerNotify();
    // A read of the list, made whole off the main thread: the letter index, the songs in row
    // order and the table's records for them.
    struct ReadRows {
        QMap<QString, QString> sectionStarts;
        QList<ListEntry> entries;
        QList<CellInfoPtr> rows;
    };
    // The songs of the music folder and the song files still there, sorted under the letter
    // index; any thread.
    static ReadRows readSongs();
    // Shows the songs read, unless another fill was asked for meanwhile; main thread.
    void songsRead(ReadRows read);
    void deleteMoreMusic();
    void delectPlayListItem(const QString& message);
    void hideDelectAlert();
    void synIpodInBack();
    // The songs of the music folder, none when the imports were stopped meanwhile.
    static std::optional<int> musicFolderSongs();
    void importWritten();
    void importEnded();
    static int knownDeviceSongs();
    static void startImportOffMain();

    std::unique_ptr<HDdelectAlertView> m_delectAlert;
    QList<SongInfoPtr> m_toDelete;
    QList<ListEntry> m_collectionListArray;
    platform::PendingCall m_libraryChange;
    bool m_reading = false;
    bool m_readAgain = false;
};
