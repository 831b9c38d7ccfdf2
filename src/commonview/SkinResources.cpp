/*
 * Looks up bundle files and images only for names that pass a platform::FileName check; a refused
 * name gives a null string or image without a lookup.
 */
#include "commonview/SkinResources.h"

#include "platform/AppBundle.h"
#include "platform/FileName.h"
#include "ui/Image.h"

bool SkinResources::isPlainName(const QString& name) { return platform::FileName::isPlain(name); }

QString SkinResources::bundleFile(const QString& fileName)
{
    return isPlainName(fileName) ? platform::AppBundle::resourcePath(fileName) : QString();
}

QImage SkinResources::imageNamed(const QString& name)
{
    return platform::FileName::staysInside(name) ? ui::Image::named(name) : QImage();
}
