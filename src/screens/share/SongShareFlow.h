#pragma once

#include "library/SongInfo.h"
#include "screens/share/SharedMenuSheet.h"
#include "screens/share/SharedMenuSheetDelegate.h"
#include "screens/share/WeiBoShareViewControllerHDSong.h"
#include "screens/share/WeiBoShareViewControllerHDDelegate.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <memory>

namespace ui {
class View;
}
class MusicPlayViewHD;

// The share of the playing song from the now-playing screen: the share menu with the share
// targets, then the microblog composer placed over the screen (centred, at y 72) with the song
// and the screen's picture, or the share to QQ. One share at a time; a new one replaces it. Main
// thread.
class SongShareFlow : public QObject, public SharedMenuSheetDelegate, public WeiBoShareViewControllerHDDelegate {
    Q_OBJECT
public:
    enum Target { Microblog = 0, QQ = 1 };
    static constexpr qreal kComposerTop = 72;

    // Opens the share menu over host for the song; false when there is nothing to share.
    static bool shareSong(ui::View* host, const SongInfoPtr& song, const QImage& picture = QImage());
    // The share of the now-playing screen's song, with a picture of the screen that comes a
    // moment later (it is made off the main thread).
    static bool shareFromNowPlaying(MusicPlayViewHD* screen);
    // The share under way (tests), or null.
    static SongShareFlow* current();
    static void reset();

    SharedMenuSheet* sheet() const { return m_sheet; }
    // The picture to share; an open composer takes it at once.
    void setPicture(const QImage& picture);
    WeiBoShareViewControllerHDSong* composer() const { return m_composer.get(); }

    void clickMenuAtIndex(int index) override;
    void WeiBoShareViewControllerHDClose(WeiBoShareViewControllerHD* composer) override;

private:
    SongShareFlow(ui::View* host, const SongInfoPtr& song, const QImage& picture);
    void openComposer();

    QPointer<ui::View> m_host;
    SongInfoPtr m_song;
    QImage m_picture;
    QPointer<SharedMenuSheet> m_sheet;
    std::unique_ptr<WeiBoShareViewControllerHDSong> m_composer;
};
