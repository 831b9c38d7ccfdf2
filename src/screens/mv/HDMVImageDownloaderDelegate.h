#pragma once

#include "ui/IndexPath.h"

// The grid told by a music video thumbnail download which tile can now show its picture: the
// row and the tile's place within it. Main thread.
class HDMVImageDownloaderDelegate {
public:
    virtual ~HDMVImageDownloaderDelegate() = default;
    virtual void appImageDidLoad(const ui::IndexPath& indexPath, int itemTag) = 0;
};
