/*
 * Runs the song adds picked elsewhere in the app and shows the short texts that report on them. An
 * add is queued from the main thread, runs on the global queue through the process-wide worker,
 * and reports back through onMain. Songs for a cloud list that does not exist yet wait in m_wait
 * until the kListCreated notice names that list; then they take the ordinary cloud path. The tip
 * functions share one overlay, m_tips: a progress tip stays up until a result replaces its text,
 * and the result schedules the removal.
 */
#include "screens/collect/HDaddMusicData.h"

#include "account/LoginFlags.h"
#include "cloud/CloudMusicMenguData.h"
#include "commonview/HDtipsViewController.h"
#include "commonview/RootScreen.h"
#include "library/LocalListAdd.h"
#include "lyrics/LyricFlags.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "screens/collect/CollectLog.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/AppTips.h"
#include "settings/OperationQueue.h"

#include <QThread>

namespace {
HDaddMusicData* g_worker = nullptr;

// Why a song cannot go to a cloud list: no hash, a device-library song or a shared-in one.
bool acceptedForCloud(const SongInfoPtr& song)
{
    if (!song || song->strFileHash().isEmpty())
        return false;
    // The library scheme is matched at the start of the URL, the share folder anywhere in it,
    // because a file path has other directories in front of that folder.
    const QString url = song->songURL();
    return !url.startsWith(QLatin1String("ipod-library:")) && !url.contains(QLatin1String("Documents/ShareSongs"));
}
} // namespace

HDaddMusicData* HDaddMusicData::getHDaddMusicDataInstance()
{
    // The worker is made on first request and, as a QObject, belongs to the thread that asked
    // first. addCollectionList compares against that thread, so the first request should come from
    // the main thread.
    if (!g_worker)
        g_worker = new HDaddMusicData;
    return g_worker;
}

HDaddMusicData* HDaddMusicData::madeInstance() { return g_worker; }

void HDaddMusicData::resetInstance()
{
    delete g_worker;
    // Queued work looks at g_worker before using it, so the pointer must be null once the object
    // is deleted.
    g_worker = nullptr;
}

HDaddMusicData::HDaddMusicData()
{
    platform::NotificationCenter::defaultCenter()->addObserver(
        CloudMusicMenguData::kListCreated, this, [this](const QString&, const QVariantMap& info) { addCollectionList(info); });
}

HDaddMusicData::~HDaddMusicData()
{
    // The observer's callback captures this, so it has to be unregistered before the members go
    // away.
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    if (m_tips)
        m_tips->removeTipView();
    delete m_tips;
}

// The caller is held until fn has run. A progress tip is therefore on screen before the work that
// follows it begins, and fn may refer to the caller's object.
void HDaddMusicData::onMain(std::function<void()> fn) { platform::performOnMain(std::move(fn), true); }

// --- Local lists ---

void HDaddMusicData::onClickOKBtnToAddMusicToLocalCollectionOnThread(const QList<SongInfoPtr>& songs,
                                                                     const QString& listName)
{
    // Only a null name is refused; an empty but non-null one passes.
    if (songs.isEmpty() || listName.isNull())
        return;
    // The closure copies the songs and the name and looks the worker up when it runs, instead of
    // capturing this, because the worker may have been dropped by then.
    OperationQueue::dispatchGlobal([songs, listName] {
        if (g_worker)
            g_worker->addMoreMusicsToLocalList(songs, listName);
    });
}

int HDaddMusicData::addMoreMusicsToLocalList(const QList<SongInfoPtr>& songs, const QString& listName)
{
    if (songs.isEmpty())
        return 0;
    onMain([this] { showTipsForAddMusicView(QStringLiteral("添加中,请稍候...")); });
    // Read once, so that the whole batch is reported in one style even if the now-playing screen
    // opens or closes during the work.
    const bool playView = g_isPlayView;
    int count = 0;
    int failed = 0;
    // The songs are added in reverse: A, B, C are handed over as C, B, A.
    const QList<SongInfoPtr> lastFirst(songs.crbegin(), songs.crend());
    for (const LocalListAdd::Outcome& outcome : LocalListAdd::addAll(lastFirst, listName)) {
        // A song the library could not keep is never announced as added or present.
        if (playView && outcome.failed) {
            showTipsForPlayView(LocalListAdd::kNotKept);
        } else if (playView) {
            // An all-music row another list made does not mean this list held the song: the
            // song was added, and only that is said.
            if (outcome.addedToList)
                showTipsForPlayView(QStringLiteral("歌曲添加成功"));
            else if (outcome.alreadyInList || outcome.rowExisted)
                showTipsForPlayView(QStringLiteral("此歌曲已添加..."));
        }
        count += outcome.counts();
        failed += outcome.failed;
    }
    // Away from the now-playing screen one sum is shown at the end. With count 3 and failed 0 the
    // text is 添加3首歌曲; with count 2 and failed 1 it comes from withFailures(2, 1).
    if (!playView) {
        const QString tip =
            failed ? LocalListAdd::withFailures(count, failed) : QStringLiteral("添加%1首歌曲").arg(count);
        onMain([this, tip] { showTipsForAddMusicsFinish(tip); });
    }
    return count;
}

// --- Cloud lists ---

void HDaddMusicData::addMoreMusicsToCollectionListOnThread(const QList<SongInfoPtr>& songs, const QString& listName)
{
    if (songs.isEmpty())
        return;
    if (AppDelegate::App() && AppDelegate::App()->tips())
        AppDelegate::App()->tips()->removeTipsOnMain();
    onMain([this] { showTipsForAddMusicView(QStringLiteral("添加中,请稍候...")); });
    OperationQueue::dispatchGlobal([songs, listName] {
        if (g_worker)
            g_worker->doMoreMusicsToCollectionList(songs, listName);
    });
}

int HDaddMusicData::doMoreMusicsToCollectionList(const QList<SongInfoPtr>& songs, const QString& listName)
{
    QList<SongInfoPtr> accepted;
    for (const SongInfoPtr& song : songs)
        if (acceptedForCloud(song))
            accepted.append(song);
    // This text stands when no song passes the filter, and the controller is then not called. With
    // five songs of which two lack a hash, three are sent and the success text says 3.
    QString result = QStringLiteral("不支持所选歌曲");
    if (!accepted.isEmpty())
        result = CloudMusicMenguData::CloudMusicMenu()->addMoreCloctionListItem(listName, accepted)
            ? QStringLiteral("添加%1首到网络收藏").arg(accepted.size())
            : QStringLiteral("歌曲添加失败");
    onMain([this, result] { showTipsForAddMusicsFinish(result); });
    // The number of songs that passed the filter, even when the controller answered false.
    return int(accepted.size());
}

void HDaddMusicData::setNetCollectionListAddDict(const QString& name, const QList<SongInfoPtr>& songs)
{
    QMutexLocker lock(&m_lock);
    if (!m_wait.contains(name))
        m_wait.insert(name, songs);
}

QMap<QString, QList<SongInfoPtr>> HDaddMusicData::waitAddDataDict() const
{
    QMutexLocker lock(&m_lock);
    return m_wait;
}

void HDaddMusicData::addCollectionList(const QVariantMap& info)
{
    // Leaving here does not touch m_wait, so songs held for the name stay held.
    if (!isLoginSucceed) {
        if (AppDelegate::App() && AppDelegate::App()->tips())
            AppDelegate::App()->tips()->removeTipsOnMain();
        return;
    }
    // The notice carries its object under "object"; the list's name is the other key.
    QString name;
    for (auto it = info.begin(); it != info.end() && name.isNull(); ++it)
        if (it.key() != QLatin1String("object"))
            name = it.key();
    if (name.isNull())
        return;
    QList<SongInfoPtr> songs;
    {
        // The lock covers the lookup and the removal and is released before the add starts. Taking
        // the entry out means a second notice for the same name finds nothing, so the songs are
        // added once.
        QMutexLocker lock(&m_lock);
        if (!m_wait.contains(name))
            return;
        songs = m_wait.take(name);
    }
    // The add shows its tip through a waiting hand-over to the main thread. A notice from another
    // thread is passed to the global queue so that its poster is not held up by that wait.
    if (QThread::currentThread() == thread())
        addMoreMusicsToCollectionListOnThread(songs, name);
    else
        OperationQueue::dispatchGlobal([songs, name] {
            if (g_worker)
                g_worker->addMoreMusicsToCollectionListOnThread(songs, name);
        });
}

// --- Tips ---

void HDaddMusicData::creatTipsView()
{
    if (m_tips) {
        // The old overlay leaves the screen at once but is deleted from the event loop, since one
        // of its own calls may still be running.
        m_tips->removeTipView();
        m_tips->deleteLater();
    }
    m_tips = new HDtipsViewController;
}

// Example: a tip shown at 0 ms and another at 600 ms both schedule a removal; the first fires at
// 1000 ms and takes the second tip down after 400 ms.
void HDaddMusicData::scheduleRemoval()
{
    // Removals are never cancelled: one removes whichever overlay is current when it fires.
    platform::Clock::shared()->schedule(kTipMs, this, [this] { removeTipViewOnController(); });
}

void HDaddMusicData::showNew(const QString& text, bool indicator, bool removeLater)
{
    creatTipsView();
    if (indicator)
        m_tips->setTipIndicatorTypeAndContent(text);
    else
        m_tips->setTipNormalTypeAndContent(text);
    if (ui::View* root = RootScreen::view())
        m_tips->showTipView(root);
    else
        qCInfo(lcCollect) << "no root screen for the tip" << text;
    if (removeLater)
        scheduleRemoval();
}

void HDaddMusicData::showTipsForAddMusicView(const QString& text) { showNew(text, true, false); }

void HDaddMusicData::showTipsForNetCollectionSyIng()
{
    showNew(QStringLiteral("同步中，请稍候..."), true, false);
    // Must follow showNew, which replaces m_tips: the frame belongs to the new overlay.
    m_tips->setTipViewControllerFrame(80);
}

void HDaddMusicData::showTipsForIpodListSyIng()
{
    // Goes through onMain, so it may be called from a worker thread, unlike the neighbouring
    // functions that touch the overlay directly.
    onMain([this] { showNew(QStringLiteral("iPod同步中，请稍候..."), true, false); });
}

void HDaddMusicData::showTipsForNotChooseAddMusic() { showNew(QStringLiteral("你还没选择歌曲"), false, true); }

void HDaddMusicData::showTipsForNotLogin() { showNew(QStringLiteral("您还没登录"), false, true); }

void HDaddMusicData::showTipsForCannotPlayLater(const QString& text) { showNew(text, false, true); }

void HDaddMusicData::showTipsForAddMusicsFinish(const QString& text)
{
    if (!m_tips)
        return showNew(text, false, true);
    // A progress tip turns into its result in place; while a page presented over the root
    // screen (the now-playing screen) keeps the root screen's view out of the window, the result
    // shows on that page.
    m_tips->setTipNormalTypeAndContent(text);
    ui::View* host = RootScreen::view();
    if (!RootScreen::isInWindow())
        if (MusicPlayViewHD* page = MusicPlayViewHD::shown())
            host = page;
    if (host)
        m_tips->showTipView(host);
    scheduleRemoval();
}

void HDaddMusicData::showTipsForImportEndChecked()
{
    // Example: the end is told at 0 ms and the tip removed at 1000 ms. A check finishing at 3000
    // ms finds the overlay off screen with the text still kImportDone and stays silent. If the tip
    // is still showing, or another text has replaced it, the end is told.
    const bool toldAndGone = m_tips && m_tips->view() && !m_tips->view()->superview() && m_tips->_tipLayer()
        && m_tips->_tipLayer()->tipContent() == kImportDone;
    if (toldAndGone) {
        qCInfo(lcCollect) << "the import's end was told already";
        return;
    }
    showTipsForAddMusicsFinish(kImportDone);
}

void HDaddMusicData::removeTipViewOnController()
{
    // The overlay is taken off the screen but kept in m_tips with its last text, which
    // showTipsForImportEndChecked reads later.
    onMain([this] {
        if (m_tips)
            m_tips->removeTipView();
    });
}

void HDaddMusicData::showTipsForPlayView(const QString& text)
{
    if (AppDelegate::App() && AppDelegate::App()->tips())
        AppDelegate::App()->tips()->showTipsViewOnMain(text);
    else
        qCInfo(lcCollect) << "tip for the now-playing screen:" << text;
}
