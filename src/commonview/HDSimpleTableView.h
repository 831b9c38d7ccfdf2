#pragma once

#include "commonview/CellInfo.h"
#include "commonview/HDSimpleTableViewDelegate.h"
#include "platform/NotificationCenter.h"
#include "ui/ImageView.h"
#include "ui/IndexPath.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/View.h"
#include "ui/WeakDelegate.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QPointer>

#include <atomic>
#include <functional>

class HDSimpleTableViewCell;

namespace ui {
class Button;
class Label;
class TableView;
class TableViewCell;
} // namespace ui

// The list of songs shown everywhere: rows of 50 pt, one CellInfo record per row, numbered, in
// alternating backgrounds, with HQ and new flags, the playing song's title in the accent blue,
// redrawn when the play state changes. A row tap goes to the delegate at most once a second;
// the play-later button queues the row's song after the current one; the download button asks
// for the song to be downloaded.
//
// The records may be filled from another thread (between beginAddCellInfo and endAddCellInfo);
// they are kept under a lock, and every row index, from the inner table or a button tag, is
// checked against the records of the moment before one is read, so a table whose rows change
// while it scrolls never reads a row that is gone. Everything else runs on the main thread.
class HDSimpleTableView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
    Q_OBJECT
public:
    // Where the download button's songs go until the download manager takes them over.
    using DownloadRequest = std::function<void(const SongInfoPtr&)>;
    static void setDownloadRequest(DownloadRequest request);

    explicit HDSimpleTableView(const QRectF& frame);
    ~HDSimpleTableView() override;

    HDSimpleTableViewDelegate* controlDelegate() const { return m_controlDelegate.get(); }
    void setControlDelegate(HDSimpleTableViewDelegate* delegate) { m_controlDelegate.set(delegate); }
    // YES: the local music list, whose normal rows never show the download button.
    void setListType(bool isLocalMusicList) { m_isLocalMusicList = isLocalMusicList; }
    bool isSinger() const { return m_isSinger; }
    void setIsSinger(bool isSinger) { m_isSinger = isSinger; }
    ui::TableView* m_tableView() const { return m_table; }
    // Holds another inner table; it neither adds nor removes views.
    void setM_tableView(ui::TableView* table) { m_table = table; }
    QImage checkImageNormal() const { return m_checkImageNormal; }
    void setCheckImageNormal(const QImage& image) { m_checkImageNormal = image; }
    QImage checekImageSelected() const { return m_checekImageSelected; }
    void setChecekImageSelected(const QImage& image) { m_checekImageSelected = image; }
    QString skincellColor() const { return m_skincellColor; }
    void setSkincellColor(const QString& color) { m_skincellColor = color; }
    bool isCanDidSelest() const { return m_isCanDidSelest; }
    QRectF viewFrame() const { return m_frame; }
    void setMXFrame(const QRectF& frame);
    void setMXcontentSize(const QSizeF& size);
    // Makes this table the inner table's delegate and data source again.
    void SimpleDelegate();
    static void setExtraCellLineHidden(ui::TableView* table);

    // --- Rows ---
    void beginAddCellInfo();
    // Appends a record; a song with a title from the service shows that title instead.
    void addCellInfo(const CellInfo::Object& object, const QString& title);
    // The record addCellInfo appends; any thread, so that a list of tens of thousands of rows is
    // made before it reaches the main thread.
    static CellInfoPtr makeCellInfo(const CellInfo::Object& object, const QString& title);
    // Puts the records in place of every row in one step (a picked row goes with its record) and
    // reloads on the main thread soon after, as endAddCellInfo does.
    void setCellInfos(QList<CellInfoPtr> cellInfos);
    // Closes an open batch and reloads on the main thread soon after; nothing without a batch.
    void endAddCellInfo();
    void addCellInfos(const QList<CellInfoPtr>& cellInfos);
    // Empties the rows; the screen keeps the old rows until the next reload.
    virtual void removeAllCellInfo();
    // A snapshot of the rows.
    QList<CellInfoPtr> cellInfos() const;
    QList<CellInfo::Object> allSongs() const;
    void mxreload();
    void refreshNow() { mxreload(); }
    // Reloads one row when it names a record.
    void changeCellBtnBgImage(int row);
    void updateImageWhenChangeSkin();
    // Whether the object is the engine's current song: a song record by address and hash, a cloud
    // list entry by its hash.
    static bool isNowPlaySongInfo(const CellInfo::Object& object);
    // The end of the animation named animationID: the animation view leaves its superview (the
    // table keeps it) when the name is the table's animation name.
    void animationDidStop(const QString& animationID, bool finished);
    ui::ImageView* animationView() const { return m_animationView; }
    void setAnimationView(ui::ImageView* view) { m_animationView = view; }
    QString animationIDStr() const { return m_animationIDStr; }
    void setAnimationIDStr(const QString& id) { m_animationIDStr = id; }
    int nowPlayIndexPathRow() const { return m_nowPlayIndexPathRow; }
    void setNowPlayIndexPathRow(int row) { m_nowPlayIndexPathRow = row; }
    // While the user drags the list, tells the inner table's delegate that the scrolling ended.
    void stopD();

    // --- Tap guard ---
    void ResimpleDelegate();
    void SetsimpleDelegate() { m_isCanDidSelest = true; }

    // --- Play state ---
    void registerNotify();
    void removeNotify();
    void playStateChange(const QVariantMap& info);

    // --- Row buttons ---
    void cueButtonClicked(ui::Button* button);
    void downButtonClicked(ui::Button* button);

    // --- Inner table ---
    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    void didSelectRow(ui::TableView* table, const ui::IndexPath& path) override;
    void willDisplayCell(ui::TableView* table, ui::TableViewCell* cell, const ui::IndexPath& path) override;
    void scrollViewWillBeginDragging(ui::ScrollView* scrollView) override;

protected:
    // How a kind of table draws its rows; each table fixes its own.
    struct RowRules {
        enum class Hq { ByBitrate, BySuperHash };
        Hq hq = Hq::ByBitrate;
        // Normal rows: where the buttons sit, measured from the right edge.
        qreal cueInset = 48;
        qreal downloadInset = 93;
        // Normal rows: the download button only for online songs (else always).
        bool downloadForOnlineOnly = true;
        // Normal rows: the title colour falls back to skincellColor before "#333333".
        bool normalTitleUsesSkin = false;
        // Device-library songs show neither flag.
        bool libraryHidesFlags = true;
        // No HQ flag for device-library songs and files of the shared-songs folder.
        bool hideSharedHqNormal = true;
        bool hideSharedHqEdit = false;
        // Edit-mode rows: the title label is W - this wide, and the text width places the flags
        // until it comes within this slack of the label's width.
        qreal editTitleInset = 210;
        qreal editFlagSlack = 70;
    };
    void setRowRules(const RowRules& rules) { m_rules = rules; }
    const RowRules& rowRules() const { return m_rules; }

    int recordCount() const;
    // The record at the index; nullptr for an index that names no record.
    CellInfoPtr recordAt(int index) const;
    HDSimpleTableViewDelegate* delegateForCalls() const { return m_controlDelegate.get(); }
    bool displaytitle() const { return m_displaytitle; }

    // A normal row at table row r showing the record (none: an empty row) as number sequence,
    // taken from and kept in the inner table's pool of reuseId.
    HDSimpleTableViewCell* normalRow(ui::TableView* table, int row, const CellInfoPtr& record, int sequence,
                                     const QString& reuseId = kSimpleCellId);
    // Keeps a cell hidden after the inner table has placed it.
    static void setRowHidden(ui::TableViewCell* cell, bool hidden);

    // Shared pieces of the row builders.
    void fillRowBasics(HDSimpleTableViewCell* cell, int row, const CellInfoPtr& temp, int sequence);
    QColor titleColorFor(int row, const CellInfoPtr& temp, bool useSkin) const;
    // The row number in the 14 pt face, shrunk (a point at a time) when asked, or when it would not
    // fit its label whole, until it fits with a little room before the title.
    static void fitSequenceLabel(ui::Label* label, bool shrink);
    static qreal measuredTitleWidth(const ui::Label* label, const QString& title);
    // The new flag base pt right of the title's text width w, the HQ flag 35 pt further.
    static void positionFlags(HDSimpleTableViewCell* cell, qreal w, qreal base);
    static void showFlags(HDSimpleTableViewCell* cell, bool hq, bool isNew);
    bool isHq(const SongInfo& song) const;
    static bool isSharedOrLibraryUrl(const SongInfo& song);
    // The row's song: its song record, or a new one made from a cloud list entry; null for none.
    static SongInfoPtr songOf(const CellInfoPtr& record);
    // The record index of a button's tag: one less under a singer header row.
    int recordIndexOfTag(const ui::Button* button) const;

    static const QString kSimpleCellId;

private:
    void connectRowButtons(HDSimpleTableViewCell* cell);

    ui::TableView* m_table;
    mutable QMutex m_rowsLock;
    QList<CellInfoPtr> m_cellInfos; // under m_rowsLock
    std::atomic<bool> m_isAddingCellInfo{false};
    ui::WeakDelegate<HDSimpleTableViewDelegate> m_controlDelegate;
    QRectF m_frame;
    bool m_displaytitle = true;
    bool m_isLoadingNextCellList = false;
    QImage m_checkImageNormal;
    QImage m_checekImageSelected;
    bool m_isCanDidSelest = true;
    bool m_isLocalMusicList = false;
    bool m_isSinger = false;
    QString m_skincellColor;
    QPointer<ui::ImageView> m_animationView;
    QString m_animationIDStr;
    int m_nowPlayIndexPathRow = 0;
    RowRules m_rules;
    platform::NotificationCenter::Token m_playStateToken = 0;
};
