#include "commonview/SkinResources.h"

#include "platform/AppBundle.h"
#include "ui/Image.h"

#include <QDir>

namespace {

bool staysInside(const QString& relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(QChar(0)))
        return false;
    const QStringList parts = relative.split(u'/');
    return !parts.contains(QStringLiteral("..")) && !parts.contains(QString());
}

} // namespace

bool SkinResources::isPlainName(const QString& name)
{
    return staysInside(name) && !name.contains(u'/') && name != u".";
}

QString SkinResources::bundleFile(const QString& fileName)
{
    return isPlainName(fileName) ? platform::AppBundle::resourcePath(fileName) : QString();
}

QImage SkinResources::imageNamed(const QString& name)
{
    return staysInside(name) ? ui::Image::named(name) : QImage();
}
