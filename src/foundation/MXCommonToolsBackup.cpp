/*
 * Marks a local file or directory for backup tools to pass over, by writing an extended attribute
 * chosen by the system version string. The URL form reduces to the path form, which selects the
 * attribute and its value, and one helper does the write. False comes back for an empty path, a
 * version no branch matches, or a failed write.
 */
#include "foundation/MXCommonTools.h"

#include "platform/DeviceInfo.h"

#include <QFile>
#include <QUrl>

#include <sys/xattr.h>

namespace {

// Linux keeps attributes of users in the "user." namespace.
constexpr char kMobileBackupAttribute[] = "user.com.apple.MobileBackup";
// The common attribute by which backup tools on Linux are told to skip an item.
constexpr char kBackupHintAttribute[] = "user.xdg.robots.backup";
constexpr char kBackupHintSkip[] = "false";

bool setAttribute(const QString& path, const char* name, const void* value, size_t size)
{
    if (path.isEmpty())
        return false;
    const QByteArray nativePath = QFile::encodeName(path);
    return ::setxattr(nativePath.constData(), name, value, size, 0) == 0;
}

} // namespace

bool MXCommonTools::addSkipBackupAttributeToItemAtPath(const QString& path)
{
    const QString version = platform::DeviceInfo::current().systemVersion;
    // Must precede the "5." test, which "5.0.1" would match too.
    if (version.startsWith(u"5.0")) {
        const unsigned char skip = 1;
        return setAttribute(path, kMobileBackupAttribute, &skip, sizeof skip);
    }
    // The size less one leaves out the terminating zero, so five bytes are stored.
    if (version.startsWith(u"5.") || version.startsWith(u"6.") || version.startsWith(u"7."))
        return setAttribute(path, kBackupHintAttribute, kBackupHintSkip, sizeof kBackupHintSkip - 1);
    return false;
}

bool MXCommonTools::addSkipBackupAttributeToItemAtURL(const QUrl& url)
{
    return url.isLocalFile() && addSkipBackupAttributeToItemAtPath(url.toLocalFile());
}
