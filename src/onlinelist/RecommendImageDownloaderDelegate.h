#pragma once

#include "ui/IndexPath.h"

// The screen told by a recommended list loader, on the main thread; optional.
class RecommendImageDownloaderDelegate {
public:
    virtual ~RecommendImageDownloaderDelegate() = default;
    virtual void appImageDidLoad(const ui::IndexPath& indexPath) { Q_UNUSED(indexPath); }
};
