#pragma once

#include "../ShownTips.h"
#include "library/AudioFiles.h"
#include "library/LibraryDb.h"
#include "playback/FakePlayEngine.h"
#include "playback/QueueFixture.h"
#include "support/ProcessEvents.h"
#include "support/RenderOutput.h"
#include "support/SettleWork.h"
#include "ui/UiFixture.h"

#include "commonview/HDEditSimpleTableView.h"
#include "foundation/fileengine.h"
#include "library/AppSongLists.h"
#include "library/DeviceMusicLibrary.h"
#include "library/HDLocalSyncMgr.h"
#include "library/LibraryFlags.h"
#include "library/ManageAllMusic.h"
#include "library/MyMusicData.h"
#include "library/SongShareMgr.h"
#include "platform/AppBundle.h"
#include "platform/NotificationCenter.h"
#include "playback/MyFavorPlayList.h"
#include "playback/RecentPlayList.h"
#include "screens/local/HDLocalMusicListViewController.h"
#include "screens/local/HDMyLocalCollectionViewController.h"
#include "screens/local/LocalScreenHooks.h"
#include "screens/local/LocalSongListPage.h"
#include "screens/nowplaying/HDPlayMusicImageLoader.h"
#include "settings/ConfigProtocol.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Renderer.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>

#include <type_traits>

// The local music screens over a shown window: a fresh home with the library database, a music
// folder, a stand-in engine (this machine plays nothing the tests listen to), a manual clock,
// and page pushes and pops recorded instead of a root screen's stack.
class LocalScreensTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        db = std::make_unique<LibraryDb>();
        fileengine::InitPath();
        ConfigProtocol::resetCache();
        resetLists();
        resetPlayQueues();
        PlayEngine::setInstance(&engine);
        music = db->home.file(QStringLiteral("Music"));
        QDir().mkpath(music);
        DeviceMusicLibrary::defaultMediaLibrary()->setMusicFolder(music);
        g_isStart = false;
        g_isFinishedWriteBase = true; // as after start-up
        HDLocalSyncMgr::localSyncMgr()->openImports();
        ui::Image::setSearchPaths({platform::AppBundle::path() + QStringLiteral("/images")});
        LocalScreenHooks::setPush([this](const LocalScreenHooks::Page& page) { pushed << page; });
        LocalScreenHooks::setPop([this] { ++pops; });
        for (const char* name : {"LOCAL_MUSIC_COUNT_CHANGED", "nofication_for_refreshLocalPlayList",
                                 "LocalColletionItemRenameNotify", "recent_play_list_change", "my_favor_list_change",
                                 "notification_update_localmusiccount", "ipod_music_synch_data_already_to_db",
                                 "hd_to_login_page"}) {
            platform::NotificationCenter::defaultCenter()->addObserver(
                QString::fromLatin1(name), this, [this](const QString& n, const QVariantMap& info) {
                    QMutexLocker l(&postLock);
                    posted << n;
                    lastInfo[n] = info;
                });
        }
    }

    void TearDown() override
    {
        // Work that waits on the network (the region question, for one) would otherwise read
        // and write the settings after this test's home has gone.
        EXPECT_TRUE(endWork()) << "the test's work was still running when its home was to go";
        HDLocalSyncMgr::localSyncMgr()->waitForWriter();
        platform::NotificationCenter::defaultCenter()->removeObserver(this);
        // The screens' tips made the add worker; its overlay lay on this test's window.
        HDaddMusicData::resetInstance();
        qDeleteAll(root()->subviews());
        pushed.clear();
        pages.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocalScreenHooks::reset();
        SongShareMgr::shutdown();
        PlayEngine::setInstance(nullptr);
        resetPlayQueues();
        resetLists();
        g_isStart = false;
        db.reset();
        ConfigProtocol::resetCache();
        UiFixture::TearDown();
    }

    static void resetLists()
    {
        MyFavorPlayList::reset();
        RecentPlayList::reset();
        MyMusicData::reset();
        AppSongLists::instance()->reset();
        HDPlayMusicImageLoader::resetInstance();
        HDMyLocalCollectionViewController::localCollectionListMusicIsPlayed = false;
    }

    // Closes the database and every list and opens them again from the files, as a new start.
    void restart()
    {
        settleWork();
        resetLists();
        DataPersistenceFactory::reset();
        LibraryDb::db()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
    }

    int postCount(const QString& name)
    {
        QMutexLocker l(&postLock);
        return int(posted.count(name));
    }

    // A song file of the application in a song folder, added secondsAgo, as the download
    // manager leaves one.
    QString addSongFile(const QString& title, int secondsAgo = 60, const QString& folder = QStringLiteral("mxmusic"),
                        int bitRate = 128)
    {
        const QString path = fileengine::GetDocumentPath() + u'/' + folder + u'/' + title + QStringLiteral(".mp3");
        makeTaggedMp3(path, title, QString());
        ManageAllMusic::NewRow row;
        row.musicName = title;
        row.musicPath = path;
        row.musicHash = QStringLiteral("hash-") + title;
        row.musicAttribution = ManageAllMusic::OriginProgramFile;
        row.bitRate = bitRate;
        row.modifiedDate = QDateTime::currentDateTime().addSecs(-secondsAgo);
        EXPECT_TRUE(ManageAllMusic::createWithMusicName(row));
        if (folder == QStringLiteral("mxmusic")) {
            const auto lists = AppSongLists::instance();
            QMutexLocker lock(&lists->downloadListLock());
            lists->downloadMusicList().insert(path, std::make_shared<MusicInfo>());
        }
        return path;
    }

    // count song files "S00", "S01" … added a minute and more ago.
    void addSongFiles(int count)
    {
        for (int i = 0; i < count; ++i)
            addSongFile(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')), 60 + i);
    }

    // Tagged songs in the music folder, imported as at start-up.
    void addMusicFolderSongs(const QList<QPair<QString, QString>>& titleAndArtist)
    {
        for (const auto& [title, artist] : titleAndArtist)
            makeTaggedMp3(music + u'/' + title + QStringLiteral(".mp3"), title, artist);
        importMusicFolder();
    }

    void importMusicFolder()
    {
        const int before = postCount(QStringLiteral("ipod_music_synch_data_already_to_db"));
        HDLocalSyncMgr::localSyncMgr()->startSyncIpodInfo();
        ASSERT_TRUE(processEventsUntil(
            [&] { return postCount(QStringLiteral("ipod_music_synch_data_already_to_db")) > before; }, 10000));
        HDLocalSyncMgr::localSyncMgr()->waitForWriter();
        g_isStart = false;
    }

    // Shows a page in the window's content area, as the Mine hub does; the local music list once
    // its first rows are in.
    template <class Page, class... Args> Page* show(Args&&... args)
    {
        const int filled = postCount(kLocalRowsIn);
        auto page = std::make_shared<Page>(std::forward<Args>(args)...);
        page->view()->setFrame(0, 0, 769, 673);
        root()->addSubview(page->view());
        pages << page;
        QApplication::processEvents();
        if constexpr (std::is_base_of_v<HDLocalMusicListViewController, Page>) {
            EXPECT_TRUE(localRowsInSince(filled));
        }
        return page.get();
    }

    // The local music list reads its rows on a worker and tells when they are in.
    static inline const QString kLocalRowsIn = QStringLiteral("notification_update_localmusiccount");
    // Whether a local music list has shown its rows since the count of that notice was before.
    bool localRowsInSince(int before)
    {
        return processEventsUntil([&] { return postCount(kLocalRowsIn) > before; });
    }

    // Lets the clock run on by ms in steps, with the main loop turning in between.
    void advance(qint64 ms)
    {
        for (qint64 step = 0; step < ms; step += 50) {
            clock->advance(qMin<qint64>(50, ms - step));
            QApplication::processEvents();
        }
        QApplication::processEvents();
    }

    void tap(const ui::View* view) { UiFixture::tap(view->convertRect(view->bounds(), nullptr).center()); }
    using UiFixture::tap;

    static QStringList rowTitles(const HDSimpleTableView* table)
    {
        QStringList titles;
        for (const auto& row : table->cellInfos())
            titles << row->m_title();
        return titles;
    }

    // Every label text under the view, in tree order.
    static QStringList texts(const ui::View* view)
    {
        QStringList out;
        if (const auto* label = qobject_cast<const ui::Label*>(view); label && !view->isHidden())
            out << label->text();
        for (const ui::View* sub : view->subviews())
            out << texts(sub);
        return out;
    }

    void render(const QString& name) const
    {
        window->savePng(renderPath(QStringLiteral("renders"), name + QStringLiteral(".png")));
    }

    std::unique_ptr<LibraryDb> db;
    FakePlayEngine engine;
    QString music;
    QList<LocalScreenHooks::Page> pushed;
    QList<std::shared_ptr<MubixHDViewController>> pages;
    int pops = 0;
    QMutex postLock;
    QStringList posted;
    QHash<QString, QVariantMap> lastInfo;
};
