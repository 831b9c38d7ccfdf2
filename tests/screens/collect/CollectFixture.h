#pragma once

#include "../../cloud/CloudFixture.h"
#include "account/LoginFlags.h"

#include "account/NetUserInfo.h"
#include "account/UserOpBLL.h"
#include "commonview/HDTipsView.h"
#include "commonview/HDtipsViewController.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "library/ManageMusicPlayList.h"
#include "library/MyMusicData.h"
#include "platform/ManualClock.h"
#include "screens/collect/CollectEntry.h"
#include "screens/collect/HDNeCollectionHeadImageData.h"
#include "screens/collect/HDNetCollectionViewController.h"
#include "screens/collect/HDaddMusicData.h"
#include "support/RenderOutput.h"
#include "ui/Animator.h"
#include "ui/Window.h"

#include <QApplication>

// The collection screens over a shown window, logged in as user 42 against the demo's cloud list
// service, with the library database open and a manual clock for animations and tip delays.
class CollectScreenTest : public CloudServiceTest {
protected:
    static constexpr const char* kUser = "42";

    void SetUp() override
    {
        // The add worker lives on from whichever earlier test first showed a tip, and a fixture
        // that cleared the notification center since took its observer of new cloud lists: the
        // songs waiting for a list made here would never be added. Each test starts a worker of
        // its own.
        HDaddMusicData::resetInstance();
        CloudServiceTest::SetUp();
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
        MyMusicData::reset();
        clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setInstance(clock);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        QApplication::processEvents();
        login();
    }
    void TearDown() override
    {
        settle();
        CollectEntry::reset();
        HDaddMusicData::resetInstance();
        HDNeCollectionHeadImageData::resetInstance();
        HDNetCollectionViewController::setPusher({});
        netCollectionListMusicIsPlayed = false;
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::Animator::instance()->reset();
        isLoginSucceed = false;
        UserOpBLL::reSetShareUserInfo();
        platform::Clock::setInstance(nullptr);
        MyMusicData::reset();
        DataPersistenceFactory::reset();
        CloudServiceTest::TearDown();
    }

    void login()
    {
        NetUserInfo user;
        user.userID = QString::fromLatin1(kUser);
        UserOpBLL::copyToShareUserInfo(user);
        isLoginSucceed = true;
        sync(QString::fromLatin1(kUser));
    }
    void logout()
    {
        isLoginSucceed = false;
        UserOpBLL::reSetShareUserInfo();
    }

    // Lets the clock run on by ms, so animations and timers reach their ends.
    void advance(qint64 ms)
    {
        for (qint64 step = 0; step < ms; step += 50)
            clock->advance(qMin<qint64>(50, ms - step));
        QApplication::processEvents();
    }
    // The add work and the service's answers, then the tips they leave.
    void finish()
    {
        settle();
        QApplication::processEvents();
    }
    ui::View* root() const { return window->rootView(); }
    // The text of the worker's tip while its overlay is on screen; empty otherwise.
    static QString shownTip()
    {
        HDtipsViewController* tips = HDaddMusicData::getHDaddMusicDataInstance()->tips();
        if (!tips || !tips->view() || !tips->view()->superview())
            return {};
        return tips->_tipLayer()->tipContent();
    }
    QStringList songsOf(const QString& list) const
    {
        QStringList names;
        for (const CloudListFile& file : controller()->ListInfoDict().value(list))
            names.append(file.fileName);
        return names;
    }
    QStringList ownLists() const
    {
        QStringList names;
        for (const CloudListInfo& list : controller()->CustomList())
            names.append(list.listName);
        return names;
    }
    static QStringList localSongs(const QString& list)
    {
        QStringList paths;
        for (const auto& song : ManageMusicPlayList::findMusicListInfoByListName(list))
            paths.append(song->MusicPath());
        return paths;
    }
    static std::shared_ptr<SongInfo> onlineSong(const QString& name, int n)
    {
        auto song = cloudSong(name, hashText(n));
        song->setStoreType(1);
        return song;
    }
    void savePng(const QString& name)
    {
        ASSERT_TRUE(window->savePng(renderPath(QStringLiteral("collect"), name + QStringLiteral(".png"))));
    }

    std::shared_ptr<platform::ManualClock> clock;
    std::unique_ptr<ui::Window> window;
};
