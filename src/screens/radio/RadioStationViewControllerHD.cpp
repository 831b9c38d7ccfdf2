/*
 * Joins two station sources to the class column and the station grid. viewDidLoad builds the views
 * and then sends both requests; the answers come back to refreshRadio or netRadioErr, which tell
 * the sources apart by pointer. The full list rebuilds the column, and a class selected there
 * fills the grid through ChangeContentView. Icons follow later from kept files or downloads, and
 * both ways end in showRadioIcon.
 */
#include "screens/radio/RadioStationViewControllerHD.h"

#include "catalogue/RadioInfo.h"
#include "catalogue/RadioListResponse.h"
#include "catalogue/VivirPicDataRead.h"
#include "commonview/SecondTagViewHD.h"
#include "commonview/SecondTagViewHDCell.h"
#include "onlinelist/IconDownloader.h"
#include "onlinelist/RadioData.h"
#include "platform/Clock.h"
#include "screens/radio/RadioStationListViewController.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "settings/ConfigProtocol.h"
#include "settings/PictureDecodeQueue.h"

namespace {

constexpr qint64 kIconDelayMs = 500;

QString countTip(int count) { return QStringLiteral("%1 个").arg(count); }

} // namespace

RadioStationViewControllerHD::RadioStationViewControllerHD(const QString& title)
    : MubixHDViewController(title)
{
}

RadioStationViewControllerHD::~RadioStationViewControllerHD()
{
    // Downloads still under way are cancelled together with the page they report to.
    for (const auto& loader : std::as_const(m_iconDownThreads))
        loader->cancelDownload();
}

void RadioStationViewControllerHD::viewDidLoad()
{
    view()->setAutoresizingMask(63);
    const qreal w = view()->width();
    const qreal h = view()->height();
    m_leftView = new ui::View(QRectF(0, 0, 180, h));
    m_leftView->setAutoresizingMask(ui::View::FlexibleHeight | ui::View::FlexibleRightMargin);
    view()->addSubview(m_leftView);
    m_contentView = new ui::View(QRectF(180, 0, w - 180, h));
    m_contentView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    // Keeps the grid from drawing over the class column beside it.
    m_contentView->setClipsToBounds(true);
    view()->addSubview(m_contentView);
    m_contentController = std::make_shared<RadioStationListViewController>();
    m_contentController->view()->setFrame(m_contentView->bounds());
    // The callback holds a bare pointer to the page, which owns the controller that stores it.
    m_contentController->setReloadEvent([this] { reloadEvent(); });
    m_contentView->addSubview(m_contentController->view());
    m_secondView = new SecondTagViewHD(m_leftView->bounds());
    m_secondView->setAutoresizingMask(63);
    m_secondView->setDelegate(this);
    m_leftView->addSubview(m_secondView);
    // Comes after all the views are built, because layout uses the column, the content view, the
    // class strip and the grid controller without checking them.
    if (MubixHDRootViewController::isScreenPortrait())
        relayoutPortrait(false);
    else
        relayoutLanscape(false);
    // The requests make the page a delegate through shared_from_this, so a shared_ptr must already
    // own the page when its view loads.
    GetNormalRadio();
    GetRecommendRadio();
}

// Sets the column width and the grid's tiles per row and spacing together. In landscape a view
// 1024 wide leaves 844 for the grid; in portrait one 768 wide leaves 633.
void RadioStationViewControllerHD::layout(bool portrait)
{
    const qreal column = portrait ? 135 : 180;
    const qreal w = view()->width();
    const qreal h = view()->height();
    m_leftView->setFrame(0, 0, column, h);
    m_contentView->setFrame(column, 0, w - column, h);
    m_secondView->setCellType(portrait ? 0 : 1);
    m_contentController->setSpaceWidth(portrait ? 27 : 33.8);
    m_contentController->setRankCount(portrait ? 3 : 4);
}

// Both turns are applied at once; the animated flag is ignored.
void RadioStationViewControllerHD::relayoutPortrait(bool) { layout(true); }
void RadioStationViewControllerHD::relayoutLanscape(bool) { layout(false); }

void RadioStationViewControllerHD::GetNormalRadio()
{
    // The old source is detached before it is replaced, so a late answer cannot reach the page.
    // That matters because refreshRadio and netRadioErr take a source they don't recognise for the
    // full list.
    if (m_radioData)
        m_radioData->setViewDelegate(nullptr);
    m_radioData = RadioData::create();
    m_radioData->setViewDelegate(shared_from_this());
    m_radioData->requestRadioListForSRC();
    m_contentController->setNormalRadioOnLoad(true);
}

void RadioStationViewControllerHD::GetRecommendRadio()
{
    // Detached for the same reason as in GetNormalRadio: its pointer would no longer match, and
    // its answer would be handled as the full list's.
    if (m_recommendRadioData)
        m_recommendRadioData->setViewDelegate(nullptr);
    m_recommendRadioData = RadioData::create();
    m_recommendRadioData->setViewDelegate(shared_from_this());
    m_recommendRadioData->requestRecommendRadioList();
    m_contentController->setRecommendRadioOnLoad(true);
}

void RadioStationViewControllerHD::refreshRadio(RadioData* data)
{
    // Only the recommended source is tested for; whatever else reports here is handled as the full
    // list.
    if (m_recommendRadioData && data == m_recommendRadioData.get()) {
        m_contentController->setRecommendRadioData(m_recommendRadioData);
        const auto list = m_recommendRadioData->radioList();
        // A missing list is shown as an empty one.
        m_contentController->setRecommendRadios(list ? list->radios : QList<RadioInfoPtr>());
        scheduleIcons(true);
        m_contentController->setRecommendRadioOnLoad(false);
        return;
    }
    m_contentController->setNormalRadioOnLoad(false);
    ReViewLeftView();
    scheduleIcons(false);
}

void RadioStationViewControllerHD::netRadioErr(RadioData* data, const QString&)
{
    const bool recommended = m_recommendRadioData && data == m_recommendRadioData.get();
    const auto source = recommended ? m_recommendRadioData : m_radioData;
    // A count of zero marks the list as failed, which is what reloadEvent looks for when it
    // decides what to request again.
    if (auto list = source->radioList())
        list->radiocount = 0;
    if (recommended)
        m_contentController->setRecommendRadioOnLoad(false);
    else
        m_contentController->setNormalRadioOnLoad(false);
}

// Rewrites only the count beside the last class, so the column is not rebuilt and its selection
// stays. Nothing is done for another source or before the column has cells.
void RadioStationViewControllerHD::refreshRecentlyRadio(RadioData* data)
{
    if (data != m_radioData.get() || m_secondView->cells().isEmpty())
        return;
    const QStringList classes = m_radioData->allRadioClass();
    if (classes.isEmpty())
        return;
    // Last cell and last class belong together because ReViewLeftView adds the cells in the order
    // of allRadioClass.
    m_secondView->cells().last()->setTxtTip(countTip(m_radioData->radiosCountForClass(classes.last())));
}

void RadioStationViewControllerHD::ReViewLeftView()
{
    m_secondView->RemoveAllCells();
    const QStringList classes = m_radioData->allRadioClass();
    for (const QString& name : classes)
        m_secondView->AddCellWithTitle(name)->setTxtTip(countTip(m_radioData->radiosCountForClass(name)));
    // The saved index may come from a longer list: 5 saved with four classes now falls back to 0,
    // as does a negative one.
    int index = ConfigProtocol::getRadioIndex();
    if (index < 0 || index >= classes.size())
        index = 0;
    m_secondView->SetSelectedIndex(index);
}

void RadioStationViewControllerHD::SecondTagViewHD_cellDidSelected(SecondTagViewHD*, SecondTagViewHDCell*, int index)
{
    ChangeContentView(index);
    // Saved so that ReViewLeftView can choose the same class when the column is next built.
    ConfigProtocol::setRadioIndex(index);
}

// The source is handed over along with the stations taken from it. An index outside the classes
// empties the grid, and only index 0 shows the recommended row.
void RadioStationViewControllerHD::ChangeContentView(int index)
{
    m_contentController->setRadioData(m_radioData);
    const QStringList classes = m_radioData->allRadioClass();
    m_contentController->setArrRadio(
        index >= 0 && index < classes.size()
            ? m_radioData->radiosForClass(classes.at(index)).value_or(QList<RadioInfoPtr>())
            : QList<RadioInfoPtr>());
    m_contentController->setIsShowRecommend(index == 0);
}

// Each list is judged by itself, so one that arrived with stations is left alone while the missing
// or empty one is requested again.
void RadioStationViewControllerHD::reloadEvent()
{
    const auto normal = m_radioData ? m_radioData->radioList() : nullptr;
    if (!normal || normal->radiocount == 0)
        GetNormalRadio();
    const auto recommended = m_recommendRadioData ? m_recommendRadioData->radioList() : nullptr;
    if (!recommended || recommended->radiocount == 0)
        GetRecommendRadio();
}

void RadioStationViewControllerHD::scheduleIcons(bool recommended)
{
    // Held weakly so that the waiting timer does not keep a closed page alive.
    std::weak_ptr<RadioStationViewControllerHD> weak = shared_from_this();
    platform::Clock::shared()->schedule(kIconDelayMs, this, [weak, recommended] {
        auto self = weak.lock();
        if (!self)
            return;
        // The source is read when the timer fires, not when it was set, so a list requested again
        // in between is the one used.
        const auto source = recommended ? self->m_recommendRadioData : self->m_radioData;
        if (recommended) {
            if (auto list = source->radioList())
                self->downLoadRadioIconWithRadios(list->radios);
            return;
        }
        for (const QString& name : source->allRadioClass())
            self->downLoadRadioIconWithRadios(source->radiosForClass(name).value_or(QList<RadioInfoPtr>()));
    });
}

void RadioStationViewControllerHD::downLoadRadioIconWithRadios(const QList<RadioInfoPtr>& radios)
{
    for (const RadioInfoPtr& radio : radios) {
        // A station that already has its icon is passed over, so repeated passes over the lists
        // cost little.
        if (!radio->radioIcon.isNull())
            continue;
        // Without a kept file under the station's image name the icon has to be downloaded.
        if (!VivirPicDataRead::isImageFileExist(radio->imageName)) {
            fetchRadioIcon(radio);
            continue;
        }
        // The kept icon is decoded off the main thread; one refused is fetched again.
        std::weak_ptr<RadioInfo> weakRadio = radio;
        // The station is held weakly: if its list is dropped while the file is being decoded, the
        // result is discarded.
        PictureDecodeQueue::decodeFile(VivirPicDataRead::keptPicturePath(radio->imageName), RadioInfo::iconSize(), this,
                                       [this, weakRadio](const QImage& icon) {
                                           auto r = weakRadio.lock();
                                           if (r && icon.isNull())
                                               fetchRadioIcon(r);
                                           else if (r)
                                               showRadioIcon(r, icon);
                                       });
    }
}

// The station loader also tells the play-queue list when the playing radio's icon arrived.
void RadioStationViewControllerHD::fetchRadioIcon(const RadioInfoPtr& radio)
{
    // The station and the delegate are set before the download starts, and the loader is put in
    // the list first too. The list keeps it alive until it reports back and lets the destructor
    // cancel it.
    auto loader = IconDownloader::create();
    loader->setAppRecord(radio);
    loader->setDelegate(shared_from_this());
    m_iconDownThreads.append(loader);
    loader->startDownload();
}

void RadioStationViewControllerHD::IconDownloaderDidLoad(IconDownloader* loader)
{
    // The loader decoded the icon at the tile's size and gave it to the station already.
    if (const RadioInfoPtr radio = loader->appRecord())
        showRadioIcon(radio, radio->radioIcon);
    // Done last, since the list may hold the final reference to the loader.
    dropIconDownloader(loader);
}

void RadioStationViewControllerHD::IconDownloaderFail(IconDownloader* loader) { dropIconDownloader(loader); }

// Matches by address, because the callbacks deliver a bare pointer and the list holds shared ones.
void RadioStationViewControllerHD::dropIconDownloader(IconDownloader* loader)
{
    m_iconDownThreads.removeIf([loader](const std::shared_ptr<IconDownloader>& l) { return l.get() == loader; });
}

// The icon is put on the station before the grid is told, so later icon passes find it there and
// skip the station.
void RadioStationViewControllerHD::showRadioIcon(const RadioInfoPtr& radio, const QImage& icon)
{
    radio->radioIcon = icon;
    m_contentController->OnRadioIconDidLoad(radio);
}
