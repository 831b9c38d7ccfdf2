#include "commonview/SkinResources.h"

#include "ui/Image.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString bundlePath()
{
    const QString env = qEnvironmentVariable("MUBIX_RESOURCES");
    return env.isEmpty() ? QStringLiteral(MUBIX_RESOURCES_DIR) : QDir::cleanPath(env);
}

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
    if (!isPlainName(fileName))
        return {};
    const QString path = bundlePath() + u'/' + fileName;
    return QFileInfo(path).isFile() ? path : QString();
}

QImage SkinResources::imageNamed(const QString& name)
{
    return staysInside(name) ? ui::Image::named(name) : QImage();
}
