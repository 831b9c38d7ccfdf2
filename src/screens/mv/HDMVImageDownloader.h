#pragma once

#include "library/MVList.h"
#include "onlinelist/LazyImageLoader.h"

#include <memory>

class HDMVImageDownloaderDelegate;

// Fetches the thumbnail of one music video (its imgurl) for one tile of a grid into the image
// cache, then tells the delegate the tile's row and place. A failure tells nobody: issuccess()
// stays NO and the grid starts another download when the tile shows again. The delegate is not
// retained; an owner that goes away cancels its downloads first.
class HDMVImageDownloader : public LazyImageLoader {
public:
    static std::shared_ptr<HDMVImageDownloader> create()
    {
        return std::shared_ptr<HDMVImageDownloader>(new HDMVImageDownloader);
    }

    std::shared_ptr<MVList> appRecommendInfo() const { return m_appRecommendInfo; }
    void setAppRecommendInfo(std::shared_ptr<MVList> info) { m_appRecommendInfo = std::move(info); }
    int itemTag() const { return m_itemTag; }
    void setItemTag(int tag) { m_itemTag = tag; }
    HDMVImageDownloaderDelegate* delegate() const { return m_delegate; }
    void setDelegate(HDMVImageDownloaderDelegate* delegate) { m_delegate = delegate; }

protected:
    QString pictureAddress() const override;
    void clearDelegate() override { m_delegate = nullptr; }
    void iconsToMain() override;

private:
    HDMVImageDownloader() = default;

    std::shared_ptr<MVList> m_appRecommendInfo;
    int m_itemTag = 0;
    HDMVImageDownloaderDelegate* m_delegate = nullptr;
};
