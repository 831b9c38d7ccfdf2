#pragma once

class WeiBoShareViewControllerHD;

// The owner of a share composer; asked to close it.
class WeiBoShareViewControllerHDDelegate {
public:
    virtual ~WeiBoShareViewControllerHDDelegate() = default;
    virtual void WeiBoShareViewControllerHDClose(WeiBoShareViewControllerHD*) {}
};
