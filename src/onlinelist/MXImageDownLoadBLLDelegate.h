#pragma once

#include <QString>

class MXImageDownLoadBLL;

// Told where the picture an MXImageDownLoadBLL waits for lies (an empty path on failure).
class MXImageDownLoadBLLDelegate {
public:
    virtual ~MXImageDownLoadBLLDelegate() = default;
    virtual void MXImageDownLoadBLLDidLoad(MXImageDownLoadBLL* loader, const QString& patch, int errorCode) = 0;
};
