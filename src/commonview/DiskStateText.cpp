/*
 * Turns a write state into the sentence shown to the user; an errno is first sorted into a state,
 * so both ways give the same words.
 */
#include "commonview/DiskStateText.h"

#include <cerrno>

QString DiskStateText::of(platform::AppHome::WriteState home)
{
    switch (home) {
    case platform::AppHome::WriteState::Writable: return {};
    case platform::AppHome::WriteState::ReadOnly:
        return QStringLiteral("磁盘只能读取：在线歌曲照常播放，但设置、列表、下载和缓存都无法保存");
    case platform::AppHome::WriteState::Full:
        return QStringLiteral("磁盘空间已满：在线歌曲照常播放，但设置、列表、下载和缓存都无法保存");
    }
    // Reached by a value without a case above; having no default lets compilers warn of an
    // unhandled state.
    return {};
}

QString DiskStateText::ofWriteError(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return of(platform::AppHome::WriteState::Full);
    case EROFS:
    case EACCES:
    case EPERM: return of(platform::AppHome::WriteState::ReadOnly);
    default: return {};
    }
}
