#pragma once

#include "commonview/CellInfo.h"
#include "library/SongInfo.h"
#include "ui/View.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <functional>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// What the two add-to-list dialogs share: the view over the root screen (a dim backdrop and a
// 382 x 274 panel with a title, a page area at 1, 55, 380 x 141 and OK and Cancel), the songs to
// add, the names on the cloud side, the name rules of new lists and the removal request to the
// owner. The dialog never adds itself: the add worker does. Main thread only.
class AddAlertBase : public QObject {
    Q_OBJECT
public:
    static constexpr qreal kPanelWidth = 382;
    static constexpr qreal kPanelHeight = 274;
    static constexpr qreal kPanelTop = 72;
    static constexpr int kLocalNameMax = 20;
    static constexpr int kCloudNameMax = 15;
    static constexpr int kOkTag = 1;
    static constexpr int kCancelTag = 2;

    ~AddAlertBase() override;

    // Rows of a song list (song records, or files of a cloud list made into songs).
    void pushAddMusicArray(const QList<CellInfoPtr>& rows);
    void pushSongs(const QList<SongInfoPtr>& songs) { m_songs = songs; }
    QList<SongInfoPtr> addMusicObjectArray() const { return m_songs; }

    // The owner's removal request; without one the dialog stays on screen.
    void setRemoveRequest(std::function<void(AddAlertBase*)> request) { m_removeRequest = std::move(request); }
    void hideAddAlertView();
    void setAddAlertViewBackColorAlpha();
    // Animates the dialog out (0.25 s: the panel 150 pt up, the view fading) and removes its view.
    void dismissAnimated();

    virtual void clickAlertBtn(int tag) = 0;
    // Starts the add to an existing cloud list, then asks for removal.
    void doReturnselectNetCollectionListSelectRow(const QString& name);

    ui::View* view() const { return m_view; }
    ui::View* blackBgView() const { return m_blackBg; }
    ui::ImageView* bodyImageView() const { return m_body; }
    ui::Label* headLable() const { return m_headLable; }
    ui::Button* OkButton() const { return m_ok; }
    ui::Button* CancelButton() const { return m_cancel; }
    QStringList netCollectionListArray() const { return m_netNames; }

protected:
    explicit AddAlertBase(const QString& headText);
    static QRectF pageArea() { return QRectF(1, 55, 380, 141); }
    // "默认收藏", then the names of the user's own cloud lists.
    void rebuildNetNames();
    // False when the local store refuses the list; the dialog then stays.
    bool createPlayList(const QString& name);
    // The text cut to n characters; a null text stays null.
    static QString cut(const QString& text, int n) { return text.size() > n ? text.left(n) : text; }
    static void showTip(const QString& text);
    void waitForCloudList(const QString& name);

private:
    ui::Button* addButton(const QRectF& frame, const char* normal, const char* highlighted, int tag);

    QPointer<ui::View> m_view;
    ui::View* m_blackBg = nullptr;
    ui::ImageView* m_body = nullptr;
    ui::Label* m_headLable = nullptr;
    ui::Button* m_ok = nullptr;
    ui::Button* m_cancel = nullptr;
    QList<SongInfoPtr> m_songs;
    QStringList m_netNames;
    std::function<void(AddAlertBase*)> m_removeRequest;
};
