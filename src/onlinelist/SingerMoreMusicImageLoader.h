#pragma once

#include "catalogue/AlbumItem.h"
#include "onlinelist/LazyImageLoader.h"
#include "onlinelist/SingerMoreMusicImageLoaderDelegate.h"

#include <memory>

// Loads the picture of one album (its albumImgURL) into the image cache and tells the delegate
// which row can show it. The record gets no picture. A failure is told to nobody, only issuccess()
// says NO. The delegate is not retained.
class SingerMoreMusicImageLoader : public LazyImageLoader {
public:
    static std::shared_ptr<SingerMoreMusicImageLoader> create()
    {
        return std::shared_ptr<SingerMoreMusicImageLoader>(new SingerMoreMusicImageLoader);
    }

    std::shared_ptr<AlbumItem> appAlbumItem() const { return m_appAlbumItem; }
    void setAppAlbumItem(std::shared_ptr<AlbumItem> record) { m_appAlbumItem = std::move(record); }
    std::shared_ptr<SingerMoreMusicImageLoaderDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<SingerMoreMusicImageLoaderDelegate>& d) { m_delegate = d; }

protected:
    QString pictureAddress() const override;
    void clearDelegate() override { m_delegate.reset(); }
    void iconsToMain() override;

private:
    SingerMoreMusicImageLoader() = default;

    std::shared_ptr<AlbumItem> m_appAlbumItem;
    std::weak_ptr<SingerMoreMusicImageLoaderDelegate> m_delegate;
};
