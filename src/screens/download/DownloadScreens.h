#pragma once

#include "library/SongInfo.h"

#include <QList>

#include <functional>
#include <memory>

namespace ui {
class View;
}
class MubixHDViewController;

// Puts the download manager behind the screens: the song table's download button, the quality
// dialog the root screen shows when a list asks for downloads ("DOWNLOAD_INFO" 1 and 2), the
// tips that report how an add went, the now-playing screen's download button, and the way to the
// download manager page.
class DownloadScreens {
public:
    // The tip of an add whose tasks the library could not keep (a full disk, say).
    static inline const QString kNotKeptTip = QStringLiteral("下载任务添加失败");
    // How long the tip that sums up added songs stays; the now-playing screen's "该歌曲己存在"
    // stays as long, then fades out.
    static constexpr qint64 kSummaryTipMs = 1500;
    static inline const QString kAlreadyHereTip = QStringLiteral("该歌曲己存在");
    static constexpr double kAlreadyHereFadeSeconds = 0.25;
    // Bytes in a megabyte, the unit the download screens show sizes in.
    static constexpr double kBytesPerMB = 1048576.0;

    DownloadScreens() = delete;

    // rootView answers the view the dialog and tips cover.
    static void install(std::function<ui::View*()> rootView);
    static void uninstall();
    // Pushes the download manager page ("下载管理") on the root screen's current stack.
    static void openDownloadScreen();
    // The download manager page, for the Mine hub's download cell.
    static std::shared_ptr<MubixHDViewController> makeDownloadPage(const QString& title);
    // Offers the quality dialog for the songs the manager does not hold yet: not queued, and not
    // a device-library or shared song. Any thread.
    static void cacheSongs(const QList<SongInfoPtr>& songs);
    // The now-playing screen's download button: a device-library song gets "该歌曲己存在",
    // any other song the quality dialog over host. Answers whether the dialog opened.
    static bool downloadSong(const SongInfoPtr& song, ui::View* host, std::function<void(bool)> pressed = {});
};
