#include "screens/shell/LibraryNotice.h"

#include "commonview/DiskStateText.h"
#include "foundation/MXCommonTools.h"
#include "library/LibraryRebuild.h"
#include "platform/MainThread.h"
#include "screens/shell/ShellLog.h"

QString LibraryNotice::text(DBVersionControl::Problem problem)
{
    switch (problem) {
    case DBVersionControl::Problem::None: return {};
    case DBVersionControl::Problem::Unopened: return QStringLiteral("音乐库文件无法打开，本地歌曲和列表暂时无法显示");
    case DBVersionControl::Problem::ReadOnly:
        return QStringLiteral("音乐库文件只能读取，本地歌曲和列表照常显示，但新的更改无法保存");
    case DBVersionControl::Problem::NewerVersion:
        return QStringLiteral("音乐库由较新版本的Mubix音乐保存，部分内容可能无法显示或保存，请升级到最新版本");
    case DBVersionControl::Problem::SetAside:
        return QStringLiteral("音乐库文件已损坏，已换用新的音乐库：我喜欢、列表和下载任务未能保留，已下载的歌曲已重新列出");
    case DBVersionControl::Problem::SetAsideSongsUnlisted:
        return QStringLiteral("音乐库文件已损坏，已换用新的音乐库：我喜欢、列表和下载任务未能保留，部分已下载的歌曲未能"
                              "重新列出，下次启动时将再试");
    case DBVersionControl::Problem::NotUpgraded:
        return QStringLiteral("音乐库未能升级到当前版本，能读取的歌曲和列表照常显示，部分更改可能无法保存");
    }
    return {};
}

QString LibraryNotice::text(platform::AppHome::WriteState home) { return DiskStateText::of(home); }

void LibraryNotice::tell(DBVersionControl::Problem problem, platform::AppHome::WriteState home)
{
    const QString disk = text(home);
    const QString message = disk.isEmpty() ? text(problem) : disk;
    if (message.isEmpty())
        return;
    qCWarning(lcShell) << "Library notice shown:" << message;
    const bool rebuilt = disk.isEmpty()
        && (problem == DBVersionControl::Problem::SetAside || problem == DBVersionControl::Problem::SetAsideSongsUnlisted);
    // A home that takes no writes leaves online songs to play: that notice holds nothing back,
    // and the window acts whether or not the user has answered it.
    const bool modal = disk.isEmpty();
    // Queued, so that from the start-up thread it runs once start() has made the window. The
    // notice of a rebuilt library stays owed to the next start until it is on the screen.
    platform::performOnMain([message, rebuilt, modal] {
        if (MXCommonTools::boxOnMainThread(message, modal) && rebuilt)
            LibraryRebuild::paid(LibraryRebuild::Debt::Notice);
        else if (rebuilt)
            qCWarning(lcShell) << "no window for the library notice; the next start shows it";
    });
}
