#pragma once

#include "ui/IndexPath.h"

// The screen told by a ranking loader, on the main thread; optional.
class RankImageDownloaderDelegate {
public:
    virtual ~RankImageDownloaderDelegate() = default;
    virtual void appImageDidLoad(const ui::IndexPath& indexPath) { Q_UNUSED(indexPath); }
};
