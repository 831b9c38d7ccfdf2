#pragma once

#include "catalogue/SingerClassInfo.h"
#include "onlinelist/LazyImageLoader.h"
#include "onlinelist/SingerIndexPageImageDownloaderDelegate.h"

#include <memory>

// Loads the picture of one singer class (its imgURL) into the image cache and tells the delegate
// which row (and strID) can show it. The picture also becomes the record's image. A failure is told
// to nobody, only issuccess() says NO. The delegate is not retained.
class SingerIndexPageImageDownloader : public LazyImageLoader {
public:
    static std::shared_ptr<SingerIndexPageImageDownloader> create()
    {
        return std::shared_ptr<SingerIndexPageImageDownloader>(new SingerIndexPageImageDownloader);
    }

    std::shared_ptr<SingerClassInfo> singerClassInfo() const { return m_singerClassInfo; }
    void setSingerClassInfo(std::shared_ptr<SingerClassInfo> record) { m_singerClassInfo = std::move(record); }
    // Handed back to the delegate with the row.
    QString strID() const { return m_strID; }
    void setStrID(const QString& id) { m_strID = id; }
    std::shared_ptr<SingerIndexPageImageDownloaderDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<SingerIndexPageImageDownloaderDelegate>& d) { m_delegate = d; }

protected:
    QString pictureAddress() const override;
    void clearDelegate() override { m_delegate.reset(); }
    void didDecodeImage(const QImage& image) override;
    void iconsToMain() override;

private:
    SingerIndexPageImageDownloader() = default;

    std::shared_ptr<SingerClassInfo> m_singerClassInfo;
    QString m_strID;
    std::weak_ptr<SingerIndexPageImageDownloaderDelegate> m_delegate;
};
