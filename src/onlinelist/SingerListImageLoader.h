#pragma once

#include "catalogue/SingerInfo.h"
#include "onlinelist/LazyImageLoader.h"
#include "onlinelist/SingerListImageloaderDelegate.h"

#include <memory>

// Loads the picture of one singer (its imgURL) into the image cache and tells the delegate which
// row can show it. The record gets no picture. A failure is told to nobody, only issuccess() says
// NO. The delegate is not retained.
class SingerListImageLoader : public LazyImageLoader {
public:
    static std::shared_ptr<SingerListImageLoader> create()
    {
        return std::shared_ptr<SingerListImageLoader>(new SingerListImageLoader);
    }

    std::shared_ptr<SingerInfo> appSingerInfo() const { return m_appSingerInfo; }
    void setAppSingerInfo(std::shared_ptr<SingerInfo> record) { m_appSingerInfo = std::move(record); }
    std::shared_ptr<SingerListImageloaderDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<SingerListImageloaderDelegate>& d) { m_delegate = d; }

protected:
    QString pictureAddress() const override;
    void clearDelegate() override { m_delegate.reset(); }
    void iconsToMain() override;

private:
    SingerListImageLoader() = default;

    std::shared_ptr<SingerInfo> m_appSingerInfo;
    std::weak_ptr<SingerListImageloaderDelegate> m_delegate;
};
