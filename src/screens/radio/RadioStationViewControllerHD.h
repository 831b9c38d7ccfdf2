#pragma once

#include "commonview/SecondTagViewHDDelegate.h"
#include "onlinelist/IconDownloaderDelegate.h"
#include "onlinelist/RadioDataDelegate.h"
#include "screens/shell/MubixHDViewController.h"

#include <QList>

#include <memory>

class IconDownloader;
class QImage;
class RadioStationListViewController;
struct RadioInfo;

// The page of the radio tab: the station classes of the full list in a left column (with the
// station counts), the chosen class's station grid to the right, and the recommended stations
// above the first class. Owns its two station sources; the chosen class is kept in the settings
// ("RadioIndex"). Station icons are fetched 0.5 s after each list arrives.
class RadioStationViewControllerHD : public MubixHDViewController,
                                     public RadioDataDelegate,
                                     public SecondTagViewHDDelegate,
                                     public IconDownloaderDelegate,
                                     public std::enable_shared_from_this<RadioStationViewControllerHD> {
    Q_OBJECT
public:
    explicit RadioStationViewControllerHD(const QString& title = QStringLiteral("电台"));
    ~RadioStationViewControllerHD() override;

    void GetNormalRadio();
    void GetRecommendRadio();
    // Ask for one list again.
    void ClickReloadRadioNormal() { GetNormalRadio(); }
    void ClickReloadRadioRecommend() { GetRecommendRadio(); }
    void ReViewLeftView();
    void ChangeContentView(int index);
    void reloadEvent();

    void refreshRadio(RadioData* data) override;
    void netRadioErr(RadioData* data, const QString& reason) override;
    void refreshRecentlyRadio(RadioData* data) override;
    void SecondTagViewHD_cellDidSelected(SecondTagViewHD* strip, SecondTagViewHDCell* cell, int index) override;
    // A station's icon arrived (the loader put it on the station) or did not; the loader goes.
    void IconDownloaderDidLoad(IconDownloader* loader) override;
    void IconDownloaderFail(IconDownloader* loader) override;
    void relayoutPortrait(bool animated) override;
    void relayoutLanscape(bool animated) override;

    SecondTagViewHD* secondView() const { return m_secondView; }
    RadioStationListViewController* contentController() const { return m_contentController.get(); }
    std::shared_ptr<RadioData> radioData() const { return m_radioData; }
    std::shared_ptr<RadioData> recommendRadioData() const { return m_recommendRadioData; }

protected:
    void viewDidLoad() override;

private:
    void layout(bool portrait);
    void downLoadRadioIconWithRadios(const QList<std::shared_ptr<RadioInfo>>& radios);
    void fetchRadioIcon(const std::shared_ptr<RadioInfo>& radio);
    void showRadioIcon(const std::shared_ptr<RadioInfo>& radio, const QImage& icon);
    void scheduleIcons(bool recommended);

    SecondTagViewHD* m_secondView = nullptr;
    ui::View* m_leftView = nullptr;
    ui::View* m_contentView = nullptr;
    std::shared_ptr<RadioStationListViewController> m_contentController;
    void dropIconDownloader(IconDownloader* loader);

    QList<std::shared_ptr<IconDownloader>> m_iconDownThreads;
    std::shared_ptr<RadioData> m_radioData;
    std::shared_ptr<RadioData> m_recommendRadioData;
};
