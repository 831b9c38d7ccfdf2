#include "catalogue/VivirPicDataRead.h"

#include "foundation/fileengine.h"

QString VivirPicDataRead::cacheFileName(const QString& address)
{
    QString name = address;
    return name.remove(u'/');
}

QImage VivirPicDataRead::readImageDataFromCachFileWithPicPath(const QString& address)
{
    const QByteArray bytes = fileengine::readDataFromImagePath(cacheFileName(address));
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}

bool VivirPicDataRead::isImageFileExist(const QString& address)
{
    return fileengine::isMxImageFileExist(cacheFileName(address));
}

bool VivirPicDataRead::isFileExist(const QString& address)
{
    return fileengine::isFileExistByFullPath(cacheFileName(address));
}
