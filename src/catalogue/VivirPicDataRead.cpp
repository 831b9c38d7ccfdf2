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
    return PictureDecoder::decodeFile(fileengine::pathFromImagePath(cacheFileName(address)), shown);
}

bool VivirPicDataRead::isImageFileExist(const QString& address)
{
    return fileengine::isMxImageFileExist(cacheFileName(address));
}

bool VivirPicDataRead::isFileExist(const QString& address)
{
    return fileengine::isFileExistByFullPath(cacheFileName(address));
}
