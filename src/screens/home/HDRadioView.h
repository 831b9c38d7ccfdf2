#pragma once

#include "onlinelist/RadioDataDelegate.h"
#include "screens/shell/MubixHDViewController.h"

#include <QHash>
#include <QList>

#include <memory>

class HDVivIrItemView;
class IconDownloader;
class NowPlayIconWaveView;
class RadioData;
namespace ui {
class ScrollView;
}

// The hot radio grid of the library home: fifteen station tiles of the radio data's second
// class. A tap starts the station, or pauses and resumes it when it plays; a wave marks the
// playing station. Station icons are fetched at most three times each.
class HDRadioView : public MubixHDViewController, public RadioDataDelegate {
    Q_OBJECT
public:
    static constexpr int kTileCount = 15;

    // Made by make(): the radio data holds its delegate by weak pointer.
    static std::shared_ptr<HDRadioView> make(const QString& title = QString());
    ~HDRadioView() override;

    void refreshView();
    void mainControlEvent(int tag);
    void didViewClick();

    void refreshRadio() override;
    void netRadioErr(const QString& reason) override;

    const QList<HDVivIrItemView*>& buttonItems() const { return m_buttonItems; }
    ui::View* errorView() const { return m_errorView; }
    NowPlayIconWaveView* iconOnPlay() const { return m_iconOnPlay; }

protected:
    HDRadioView();
    void viewDidLoad() override;

private:
    QList<std::shared_ptr<struct RadioInfo>> stations() const;
    void fillContent();
    // Icons of tiles off screen are fetched after those on screen.
    void startIconDownload(const std::shared_ptr<struct RadioInfo>& station, int index, bool onScreen);
    void showErrorView();
    void putWaveOn(HDVivIrItemView* tile);
    void resetIconOnPlay();

    std::shared_ptr<RadioData> m_radioData;
    ui::ScrollView* m_radioScrollView = nullptr;
    QList<HDVivIrItemView*> m_buttonItems;
    QHash<QString, std::shared_ptr<class GridIconLoader>> m_imageDownloadsInProgress;
    NowPlayIconWaveView* m_iconOnPlay = nullptr;
    ui::View* m_errorView = nullptr;
};
