#pragma once

#include "ui/IndexPath.h"

#include <QString>

class IconDownloader;

// The screen told by a station icon loader, always on the main thread. Every call is optional.
class IconDownloaderDelegate {
public:
    virtual ~IconDownloaderDelegate() = default;
    virtual void appImageDidLoad(const ui::IndexPath& indexPath, const QString& picName)
    {
        Q_UNUSED(indexPath);
        Q_UNUSED(picName);
    }
    virtual void IconDownloaderFail(IconDownloader* loader) { Q_UNUSED(loader); }
    virtual void IconDownloaderDidLoad(IconDownloader* loader) { Q_UNUSED(loader); }
};
