#include "catalogue/VivirPicDataRead.h"

#include "foundation/PictureDecoder.h"
#include "foundation/fileengine.h"

QString VivirPicDataRead::cacheFileName(const QString& address)
{
    QString name = address;
    return name.remove(u'/');
}

QImage VivirPicDataRead::readImageDataFromCachFileWithPicPath(const QString& address, const QSize& shown)
{
    const QByteArray bytes = fileengine::readDataFromImagePath(cacheFileName(address));
    return PictureDecoder::decode(bytes, shown);
}

bool VivirPicDataRead::isImageFileExist(const QString& address)
{
    return fileengine::isMxImageFileExist(cacheFileName(address));
}

bool VivirPicDataRead::isFileExist(const QString& address)
{
    return fileengine::isFileExistByFullPath(cacheFileName(address));
}
