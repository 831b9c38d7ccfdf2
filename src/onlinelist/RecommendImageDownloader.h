#pragma once

#include "catalogue/RecommendUnitInfo.h"
#include "onlinelist/LazyImageLoader.h"
#include "onlinelist/RecommendImageDownloaderDelegate.h"

#include <memory>

// Loads the picture of one recommended list (its imgurl) into the image cache and tells the
// delegate which row can show it. The record gets no picture. A failure is told to nobody, only
// issuccess() says NO. The delegate is not retained.
class RecommendImageDownloader : public LazyImageLoader {
public:
    static std::shared_ptr<RecommendImageDownloader> create()
    {
        return std::shared_ptr<RecommendImageDownloader>(new RecommendImageDownloader);
    }

    std::shared_ptr<RecommendUnitInfo> appRecommendInfo() const { return m_appRecommendInfo; }
    void setAppRecommendInfo(std::shared_ptr<RecommendUnitInfo> record) { m_appRecommendInfo = std::move(record); }
    std::shared_ptr<RecommendImageDownloaderDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<RecommendImageDownloaderDelegate>& d) { m_delegate = d; }

protected:
    QString pictureAddress() const override;
    void clearDelegate() override { m_delegate.reset(); }
    void iconsToMain() override;

private:
    RecommendImageDownloader() = default;

    std::shared_ptr<RecommendUnitInfo> m_appRecommendInfo;
    std::weak_ptr<RecommendImageDownloaderDelegate> m_delegate;
};
