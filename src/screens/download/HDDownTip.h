#pragma once

#include "library/SongInfo.h"
#include "screens/download/DownTipDelegate.h"
#include "ui/View.h"
#include "ui/WeakDelegate.h"

#include <QList>
#include <QPointer>

#include <functional>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The modal dialog in which the user picks the quality of one song or a batch: a dimmed
// backdrop, a panel with a title, up to three quality rows (high quality, standard, fluent) with
// the summed size of each, and OK and Cancel. A row is offered when its size is above 0; the
// account's rights and the settings play no part. OK queues copies of the songs with the chosen kind on a
// thread of its own through the download manager. Main thread only, but for the queuing.
class HDDownTip : public ui::View {
    Q_OBJECT
public:
    static constexpr int kTag = 11112;
    // Row tags.
    enum Quality { SuperHigh = 0, High = 1, Low = 2 };

    HDDownTip();
    ~HDDownTip() override;

    void resetTip();
    void setMultiDownload(bool multi) { m_isMultiDown = multi; }
    void setDownSongInfos(const QList<SongInfoPtr>& songs) { m_downSongInfos = songs; }
    const QList<SongInfoPtr>& downSongInfos() const { return m_downSongInfos; }
    void setRootView(ui::View* root) { m_rootView = root; }
    void setDelegate(DownTipDelegate* delegate) { m_delegate.set(delegate); }
    // Told like the delegate, for an owner that is no DownTipDelegate.
    // A dialog taken away unanswered (a push message opening another page) tells them as Cancel
    // does, so nobody waits for an answer that never comes.
    void setPressedHandler(std::function<void(bool)> pressed) { m_pressed = std::move(pressed); }
    // A dialog nobody keeps deletes itself once it has closed.
    void setDeleteWhenRemoved(bool on) { m_deleteWhenRemoved = on; }
    // 1 or 2 portrait, 3 or 4 landscape; other values do nothing.
    void setOrientation(int orientation);
    void showTips();
    void removeTips();
    int getSelected() const { return m_selectTag; }
    void setQuality(int tag);
    void PressOK();
    void PressCancel();

    // The panel's parts, for tests.
    ui::View* contentView() const { return m_contentView; }
    ui::Label* headerTextLabel() const { return m_headerText; }
    ui::Button* radio(int tag) const;
    ui::Label* rowText(int tag) const;
    ui::Button* okButton() const { return m_okButton; }
    ui::Button* cancelButton() const { return m_cancelButton; }
    float superHighSize() const { return m_superHighSize; }
    float highSize() const { return m_highSize; }
    float lowSize() const { return m_lowSize; }

    // The file kind a quality code queues: 1 gives 2 (mp3), 2 gives 1 (m4a), 0 gives 3 (high
    // quality); other codes 0.
    static int fileKindOf(int code);
    // The copies the download manager is handed for a quality code.
    static QList<SongInfoPtr> songsForKind(const QList<SongInfoPtr>& songs, int kind);

private:
    struct Row {
        ui::Button* radio = nullptr;
        ui::Label* text = nullptr;
        ui::ImageView* separator = nullptr;
    };

    void createBasicView();
    void AdjustView();
    void AnalyseSongs();
    void addRow(int tag, qreal y, const QString& text);
    // The queuing step of OK, on a thread the download manager counts: copies of the songs with
    // the file kind of the quality code (decimal text) go to the manager as one batch. It is
    // handed the songs, as the dialog may be gone or showing other songs by the time it runs.
    static void doSongsCachOnThread(const QList<SongInfoPtr>& songs, const QString& code);
    // Tells the delegate and the handler the answer, once per showing.
    void answer(bool confirmed);

    ui::View* m_contentView = nullptr;
    ui::Label* m_headerText = nullptr;
    ui::Button* m_okButton = nullptr;
    ui::Button* m_cancelButton = nullptr;
    ui::ImageView* m_hqMark = nullptr;
    Row m_rows[3];
    QPointer<ui::View> m_rootView;
    QList<SongInfoPtr> m_downSongInfos;
    float m_superHighSize = 0;
    float m_highSize = 0;
    float m_lowSize = 0;
    QPointF m_contentCenterPoint;
    int m_selectTag = -1;
    bool m_isMultiDown = false;
    bool m_deleteWhenRemoved = false;
    bool m_answered = false;
    ui::WeakDelegate<DownTipDelegate> m_delegate;
    std::function<void(bool)> m_pressed;
};
