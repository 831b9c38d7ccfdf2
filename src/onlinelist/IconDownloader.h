#pragma once

#include "catalogue/RadioInfo.h"
#include "onlinelist/IconDownloaderDelegate.h"
#include "onlinelist/LazyImageLoader.h"

#include <functional>
#include <memory>

// Loads the icon of one radio station: the picture at the station's imageName becomes its
// radioIcon and the cache file of that address. While the radio queue plays, a finished icon is
// announced with "Radio_Icon_DownLoad_Finish" (object: the loader as a void*), so that the
// queue's screen can refresh the playing station. The delegate is not retained.
class IconDownloader : public LazyImageLoader {
public:
    static std::shared_ptr<IconDownloader> create() { return std::shared_ptr<IconDownloader>(new IconDownloader); }

    std::shared_ptr<RadioInfo> appRecord() const { return m_appRecord; }
    void setAppRecord(std::shared_ptr<RadioInfo> record) { m_appRecord = std::move(record); }
    std::shared_ptr<IconDownloaderDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<IconDownloaderDelegate>& delegate) { m_delegate = delegate; }

    // Whether the current play queue is the radio queue; installed by the play queues (none
    // installed: it is not).
    static void setRadioQueueCheck(std::function<bool()> check);
    // Hands a station whose icon arrived to the play queues, before the arrival is announced:
    // the radio queue took its station's picture when it was built, so an icon that comes later
    // reaches the queue's screen only through this. Installed by the play queues (none
    // installed: nothing is handed).
    static void setStationIconReceiver(std::function<void(const RadioInfo&)> receiver);

protected:
    QString pictureAddress() const override;
    void clearDelegate() override { m_delegate.reset(); }
    void didDecodeImage(const QImage& image) override;
    void iconsToMain() override;
    void didFail() override;

private:
    IconDownloader() { setShownSize(RadioInfo::iconSize()); }

    std::shared_ptr<RadioInfo> m_appRecord;
    std::weak_ptr<IconDownloaderDelegate> m_delegate;
};
