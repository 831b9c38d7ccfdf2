#pragma once

#include "library/MVList.h"
#include "onlinelist/LazyImageLoader.h"
#include "onlinelist/MVImageDownloaderDelegate.h"

#include <memory>

// Loads the thumbnail of one music video (its imgurl) into the image cache and tells the
// delegate which row can show it. The record gets no picture; a failure is told to nobody, only
// issuccess() says NO. The delegate is not retained.
class MVImageDownloader : public LazyImageLoader {
public:
    static std::shared_ptr<MVImageDownloader> create()
    {
        return std::shared_ptr<MVImageDownloader>(new MVImageDownloader);
    }

    std::shared_ptr<MVList> appRecommendInfo() const { return m_appRecommendInfo; }
    void setAppRecommendInfo(std::shared_ptr<MVList> info) { m_appRecommendInfo = std::move(info); }
    std::shared_ptr<MVImageDownloaderDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<MVImageDownloaderDelegate>& d) { m_delegate = d; }

protected:
    QString pictureAddress() const override;
    void clearDelegate() override { m_delegate.reset(); }
    void iconsToMain() override;

private:
    MVImageDownloader() = default;

    std::shared_ptr<MVList> m_appRecommendInfo;
    std::weak_ptr<MVImageDownloaderDelegate> m_delegate;
};
