#pragma once

#include "catalogue/RankingItem.h"
#include "onlinelist/LazyImageLoader.h"
#include "onlinelist/RankImageDownloaderDelegate.h"

#include <memory>

// Loads the picture of one ranking (its imgURL) into the image cache and tells the delegate which
// row can show it. The picture also becomes the record's image. A failure is told to nobody, only
// issuccess() says NO. The delegate is not retained.
class RankImageDownloader : public LazyImageLoader {
public:
    static std::shared_ptr<RankImageDownloader> create()
    {
        return std::shared_ptr<RankImageDownloader>(new RankImageDownloader);
    }

    std::shared_ptr<RankingItem> appRankingItemInfo() const { return m_appRankingItemInfo; }
    void setAppRankingItemInfo(std::shared_ptr<RankingItem> record) { m_appRankingItemInfo = std::move(record); }
    std::shared_ptr<RankImageDownloaderDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<RankImageDownloaderDelegate>& d) { m_delegate = d; }

protected:
    QString pictureAddress() const override;
    void clearDelegate() override { m_delegate.reset(); }
    void didDecodeImage(const QImage& image) override;
    void iconsToMain() override;

private:
    RankImageDownloader() = default;

    std::shared_ptr<RankingItem> m_appRankingItemInfo;
    std::weak_ptr<RankImageDownloaderDelegate> m_delegate;
};
