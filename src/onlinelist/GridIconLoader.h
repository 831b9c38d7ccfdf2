#pragma once

#include "onlinelist/LazyImageLoader.h"

#include <QString>

#include <functional>
#include <memory>

// Loads one grid item's icon at a picture address into the image cache (the common road of the
// lazy loaders) and calls back on the main thread with the item's index. The grids of the
// library home, the singer tables and the album grid keep one per item while it runs; a loader
// that finished is not started again. Counts its starts, so a grid can give up after a few.
class GridIconLoader : public LazyImageLoader {
public:
    using Done = std::function<void(int index)>;

    static std::shared_ptr<GridIconLoader> create(const QString& address, int index, Done done);

    QString address() const { return m_address; }
    int index() const { return m_index; }
    int tryTimes() const { return m_tryTimes; }
    void start();
    // Told after a failure too (with issuccess() NO); off by default.
    void setReportFailure(Done failed) { m_failed = std::move(failed); }

protected:
    QString pictureAddress() const override { return m_address; }
    void clearDelegate() override
    {
        m_done = nullptr;
        m_failed = nullptr;
    }
    void iconsToMain() override;
    void didFail() override;

private:
    GridIconLoader(const QString& address, int index, Done done);

    QString m_address;
    int m_index;
    Done m_done;
    Done m_failed;
    int m_tryTimes = 0;
};
