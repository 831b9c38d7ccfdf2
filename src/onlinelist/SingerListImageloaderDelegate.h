#pragma once

#include "ui/IndexPath.h"

// The screen told by a singer loader, on the main thread; optional.
class SingerListImageloaderDelegate {
public:
    virtual ~SingerListImageloaderDelegate() = default;
    virtual void appImageDidLoad(const ui::IndexPath& indexPath) { Q_UNUSED(indexPath); }
};
