#pragma once

#include "platform/Clock.h"
#include "screens/shell/MubixHDViewController.h"

#include <QList>
#include <QMatrix4x4>

#include <memory>

class BannerCarousel;
class OperationQueue;
struct BannerImagesRespond;
struct BannerInfo;
namespace ui {
class ImageView;
}

// The banner carousel at the top of the library home: fetches up to ten banners, keeps their
// pictures in the banner folder, turns by itself every 5 s, and opens a song list or a web
// address when the banner in front is tapped. A failed request shows a tap-to-retry strip.
class HDBannerView : public MubixHDViewController {
    Q_OBJECT
public:
    static constexpr int kBannerCount = 10;

    explicit HDBannerView(const QString& title = QStringLiteral("Banner"));
    ~HDBannerView() override;

    void requestBannerInfos();
    void didSelectItemAtIndex(int index);
    void changeToNextImage();

    BannerCarousel* carousel() const { return m_banner; }
    ui::View* errorView() const { return m_errorView; }
    const BannerImagesRespond* banners() const { return m_resInfo.get(); }
    bool isRequested() const { return m_isRequested; }
    // The banner of the carousel's front item; none until a good list came.
    std::shared_ptr<BannerInfo> getCurrentBannerInfo() const;
    // The width of an item: 200 in portrait, else 500.
    static qreal carouselItemWidth();
    // The placement of an item at an offset from the front: turned about the vertical axis by
    // offset x pi/20, then moved back along the depth by offset x the item width.
    static QMatrix4x4 itemTransformForOffset(qreal offset, const QMatrix4x4& baseTransform);

protected:
    void viewDidLoad() override;

private:
    void initbanner();
    void downloadBannerInfos();
    void didReceiveData(const QByteArray& body);
    void netError();
    void writeImagesToLoacl(std::shared_ptr<BannerImagesRespond> banners);
    void showPagesOnMain();
    void showErrorView();
    void changeImage();

    QList<ui::ImageView*> m_viewItems;
    std::unique_ptr<OperationQueue> m_httpQueue;
    std::shared_ptr<BannerImagesRespond> m_resInfo;
    BannerCarousel* m_banner = nullptr;
    bool m_isRequested = false;
    platform::Clock::TimerId m_timer = 0;
    platform::Clock::TimerId m_nextTurn = 0;
    ui::View* m_errorView = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
