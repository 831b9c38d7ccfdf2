#pragma once

#include "ui/IndexPath.h"

#include <QString>

// The screen told by a singer class loader, on the main thread; optional.
class SingerIndexPageImageDownloaderDelegate {
public:
    virtual ~SingerIndexPageImageDownloaderDelegate() = default;
    virtual void appImageDidLoad(const ui::IndexPath& indexPath, const QString& strID)
    {
        Q_UNUSED(indexPath);
        Q_UNUSED(strID);
    }
};
