#pragma once

#include "ui/IndexPath.h"

// The screen told by a album loader, on the main thread; optional.
class SingerMoreMusicImageLoaderDelegate {
public:
    virtual ~SingerMoreMusicImageLoaderDelegate() = default;
    virtual void appImageDidLoad(const ui::IndexPath& indexPath) { Q_UNUSED(indexPath); }
};
