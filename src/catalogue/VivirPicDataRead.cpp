/*
 * Turns a picture address into its cache file name and hands that name to fileengine or
 * PictureDecoder, so reads and existence checks share one naming rule.
 */
#include "catalogue/VivirPicDataRead.h"

#include "foundation/PictureDecoder.h"
#include "foundation/fileengine.h"

QString VivirPicDataRead::cacheFileName(const QString& address)
{
    // QString::remove edits in place, hence the copy: "a/b/c.jpg" gives "abc.jpg".
    QString name = address;
    return name.remove(u'/');
}

QImage VivirPicDataRead::readImageDataFromCachFileWithPicPath(const QString& address, const QSize& shown)
{
    return PictureDecoder::decodeFile(keptPicturePath(address), shown);
}

QString VivirPicDataRead::keptPicturePath(const QString& address)
{
    return fileengine::pathFromImagePath(cacheFileName(address));
}

bool VivirPicDataRead::isImageFileExist(const QString& address)
{
    return fileengine::isMxImageFileExist(cacheFileName(address));
}

bool VivirPicDataRead::isFileExist(const QString& address)
{
    return fileengine::isFileExistByFullPath(cacheFileName(address));
}
