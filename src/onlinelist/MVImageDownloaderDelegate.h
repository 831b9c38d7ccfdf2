#pragma once

#include "ui/IndexPath.h"

// The screen told by a music video thumbnail loader, on the main thread; optional.
class MVImageDownloaderDelegate {
public:
    virtual ~MVImageDownloaderDelegate() = default;
    virtual void appImageDidLoad(const ui::IndexPath& indexPath) { Q_UNUSED(indexPath); }
};
