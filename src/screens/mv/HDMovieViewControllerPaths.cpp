#include "screens/mv/HDMovieViewController.h"

#include "catalogue/MVInfo.h"
#include "foundation/MXCommonTools.h"
#include "screens/mv/MVScreensLog.h"

#include <QDir>
#include <QFileInfo>

void HDMovieViewController::getTempSave(const MVInfo& answer)
{
    const QString folder = QFileInfo(MXCommonTools::tempMVPath(QStringLiteral("x"))).absolutePath();
    if (!QDir(folder).exists()) {
        if (QDir().mkpath(folder))
            MXCommonTools::addSkipBackupAttributeToItemAtPath(folder);
        else
            qCWarning(lcMVScreens) << "cannot make the video cache folder" << folder;
    }
    // The tracker's hash names a file: a "/" or ".." in it must not lead out of the folder.
    m_mvHash = MVAddressResolver::cleanHash(answer.mvhash);
    m_savePath = MXCommonTools::tempMVPath(m_mvHash);
    m_curMVItem.mvHash = m_mvHash;
}

void HDMovieViewController::getMp4SavePath() { m_getMp4Path = MXCommonTools::MVFilePath(m_mvHash); }
