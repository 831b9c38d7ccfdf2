/*
 * Judges names by their text alone, without asking the disk.
 */
#include "platform/FileName.h"

#include <QDir>
#include <QStringList>

namespace platform {

bool FileName::isPlain(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

bool FileName::staysInside(const QString& relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(QChar(0)))
        return false;
    const QStringList parts = relative.split(u'/');
    // Whole parts are compared: "a..b" passes, while "a/../b", "a//b" and "a/" do not.
    return !parts.contains(QStringLiteral("..")) && !parts.contains(QString());
}

} // namespace platform
