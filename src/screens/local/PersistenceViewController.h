#pragma once

#include "commonview/HDTipsView.h"
#include "commonview/SecondTagViewHD.h"
#include "commonview/SecondTagViewHDDelegate.h"
#include "screens/local/MineHubCounts.h"
#include "screens/shell/MubixHDViewController.h"

#include <QPointer>

#include <functional>
#include <memory>


// The Mine tab's hub: a strip of six cells on the left (local music, downloads, favourites,
// local play lists, cloud lists, recently played), each with its count, and the screen of the
// chosen cell on the right, made anew at every choice. The choice is remembered in the settings.
// Main thread only.
class PersistenceViewController : public MubixHDViewController, public SecondTagViewHDDelegate {
    Q_OBJECT
public:
    enum Cell { LocalMusic = 0, Downloads = 1, Favourites = 2, LocalLists = 3, CloudLists = 4, Recent = 5, CellCount = 6 };
    using Factory = std::function<std::shared_ptr<MubixHDViewController>(const QString& title)>;
    static constexpr qint64 kBuildDelayMs = 40;
    // The "DOWNLOAD_INFO" reason of the download manager's stored tasks loaded.
    static constexpr int kDownloadsLoaded = 12;

    explicit PersistenceViewController(const QString& title = QStringLiteral("我的"));
    ~PersistenceViewController() override;

    // The screen of a cell. The download manager (Downloads) and the cloud lists (CloudLists)
    // are installed by their own screens; until then a titled empty page stands in. An empty
    // function restores the default.
    static void setPageFactory(int cell, Factory factory);
    static QString cellTitle(int cell);

    void SecondTagViewHD_cellDidSelected(SecondTagViewHD* strip, SecondTagViewHDCell* cell, int index) override;
    bool isMineHub() const override { return true; }
    void ChangeContentView(int index);

    void topViewWillAppear() override;
    void topViewWillSwitch() override;
    void relayoutPortrait(bool animated) override;
    void relayoutLanscape(bool animated) override;

    // The count refreshes, one per cell. The counts of the cloud lists are shown at once, the
    // others once a worker has read them.
    void RefreshLocalPlayList();
    void reFreshDownLoadList();
    void reFreshMyLovePlayList();
    void RefreshLocalCollectionPlayList();
    void reFreshNetCollectionPlayList();
    void reFreshRecentPlayList();
    void allListReFresh();

    SecondTagViewHD* secondView() const { return m_secondView; }
    ui::View* contentView() const { return m_contentView; }
    MubixHDViewController* contentController() const { return m_content.get(); }
    int currentIndex() const { return m_index; }
    // Whether counts asked for are still being read.
    bool countsPending() const { return m_countsReading || m_countsAsked; }

protected:
    void viewDidLoad() override;

private:
    void initView();
    void registNoti();
    void downNotifcation(int reason);
    void setTxtTip(int cell, const QString& text);
    void layout(bool portrait, bool animated);
    void askCounts(MineHubCounts::Cells cells);
    void countsRead(const QMap<int, QString>& texts);

    QPointer<ui::View> m_leftView;
    QPointer<SecondTagViewHD> m_secondView;
    QPointer<ui::View> m_contentView;
    std::shared_ptr<MubixHDViewController> m_content;
    QPointer<HDTipsView> m_loadingTip;
    int m_index = -1;
    int m_tmpDownLoadTaskCount = 0;
    MineHubCounts::Cells m_countsAsked = 0; // asked for since the read under way began
    bool m_countsReading = false;
};
