/*
 * Checks how covers for play lists and pictures for singers are looked up, delivered, kept and
 * forgotten. A request returns before its answer is there, so the tests run the event loop or
 * settle the work before they read a result. The list loader announces an answer by notification,
 * while SongImageLogic calls a delegate. The fixture's teardown resets SongImageLogic but not
 * HDPlayMusicImageLoader, so the tests that use that loader reset it themselves as their last
 * step.
 */
#include "NowPlayingFixture.h"
#include "support/SettleWork.h"

#include "screens/nowplaying/HDPlayMusicImageLoader.h"

#include "screens/nowplaying/SongImageLogic.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using CoverLoader = NowPlayingTest;

TEST_F(CoverLoader, OneAnswerCoversEveryListOfThatSongAndIsSaved)
{
    // Twice as wide as high on purpose: the cached cover is expected at 200 by 200 further down,
    // so its size cannot simply be the source's.
    QImage picture(300, 150, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString file = storeDemoBandPicture(picture, QStringLiteral("http://pics/band.png"));
    ASSERT_FALSE(file.isEmpty());

    // Counts the notices, one expected for each of the two lists that ask for the same song.
    int arrived = 0;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("nofication_for_refreshLocalPlayList_forgetImage"), this,
        [&](const QString&, const QVariantMap&) { ++arrived; });
    auto song = std::make_shared<SongInfo>();
    song->setMusictitle(QStringLiteral("Demo Band - Demo Tone 1"));
    HDPlayMusicImageLoader* loader = HDPlayMusicImageLoader::getPlayMusicImageLoaderInstance();
    loader->loadCollectionListItemImage(song, QStringLiteral("Morning"));
    loader->loadCollectionListItemImage(song, QStringLiteral("Evening"));
    // No events have been processed since the two requests, so the list must not claim a cover
    // yet.
    EXPECT_FALSE(loader->listPicisHave(QStringLiteral("Morning"))) << "still running";
    ASSERT_TRUE(processEventsUntil([&] { return arrived >= 2; }));
    EXPECT_TRUE(loader->listPicisHave(QStringLiteral("Evening")));
    EXPECT_EQ(loader->getCollectionItemInfoForListName(QStringLiteral("Morning"))->imageSavepath, file);
    EXPECT_EQ(loader->getColletionImageForCach(file).size(), QSize(200, 200));

    // A copy taken while both lists are present. The rename and the removal below do not reach it,
    // which lets it stand in for the stored map later.
    const QVariantMap saved = loader->getRequestDict();
    EXPECT_EQ(saved.value(QStringLiteral("Morning")).toStringList(),
              (QStringList{file, QStringLiteral("Demo Band - Demo Tone 1")}));
    EXPECT_EQ(loader->getPicPathOnPlistForSingerName(QStringLiteral("Morning")), saved.value("Morning").toStringList());
    EXPECT_TRUE(loader->getPicPathOnPlistForSingerName(QStringLiteral("Noon")).isEmpty());
    // The record moves with the name: the old name then finds nothing and the new one finds the
    // record.
    loader->reNameCollectionListItem(QStringLiteral("Morning"), QStringLiteral("Dawn"));
    EXPECT_FALSE(loader->getCollectionItemInfoForListName(QStringLiteral("Morning")));
    EXPECT_TRUE(loader->getCollectionItemInfoForListName(QStringLiteral("Dawn")));
    // Forgetting goes by song title, not by list name, so this one call removes both Dawn and
    // Evening.
    loader->delectCollectionListItemWithMusicName(QStringLiteral("Demo Band - Demo Tone 1"));
    EXPECT_TRUE(loader->returnRequestDict().isEmpty());

    loader->setRequestDict(saved); // as at the next start
    EXPECT_TRUE(loader->listPicisHave(QStringLiteral("Evening")));
    // Morning and Evening come back, not Dawn, because the map was copied before the rename.
    EXPECT_EQ(loader->returnRequestDict().size(), 2);
    loader->delectCollectionListItem(QStringLiteral("Evening"));
    // Removing a list must also reach the stored settings, not just the loader's own records.
    EXPECT_EQ(ConfigProtocol::getLocalCollectionImageDict().keys(), QStringList{QStringLiteral("Morning")});
    // The observer's lambda refers to the local counter, so it has to go before the test returns.
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    HDPlayMusicImageLoader::resetInstance();
}

// A screen closed while its singer picture is looked up must not hear the answer.
TEST_F(CoverLoader, AnAnswerForADelegateThatIsGoneIsDropped)
{
    // The count lives in the test, not in the listener, so it can still be read after the listener
    // is destroyed.
    struct Listener : SongImageLogicThreadDelegate {
        explicit Listener(int& counter) : heard(counter) {}
        void SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>&, const QString&, int) override
        {
            ++heard;
        }
        int& heard;
    };
    auto song = std::make_shared<SongInfo>();
    song->setMusictitle(QStringLiteral("Demo Band - Demo Tone 1"));
    int goneHeard = 0;
    int keptHeard = 0;
    auto gone = std::make_unique<Listener>(goneHeard);
    Listener kept(keptHeard);
    SongImageLogic::ShareInstance()->GetSongImage(song, gone.get());
    // Destroyed straight after asking and before any events run, while its answer is still
    // outstanding.
    gone.reset();
    // The same song asked for by a listener that stays alive. Its one answer shows that lookups do
    // complete, without which a count of zero for the other would prove nothing.
    SongImageLogic::ShareInstance()->GetSongImage(song, &kept);
    ASSERT_TRUE(settleWork());
    EXPECT_EQ(keptHeard, 1);
    EXPECT_EQ(goneHeard, 0);
}

// The local play list screens ask for covers from worker threads and the download screen forgets
// songs on its deleting thread, while the main thread hands the stored map back (a return to the
// foreground) and reads the records for the tiles.
TEST_F(CoverLoader, ListsAskAndForgetFromSeveralThreadsAtOnce)
{
    QImage picture(300, 150, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_FALSE(storeDemoBandPicture(picture, QStringLiteral("http://pics/band.png")).isEmpty());
    HDPlayMusicImageLoader* loader = HDPlayMusicImageLoader::getPlayMusicImageLoaderInstance();
    constexpr int kLists = 300;
    // Every title starts with the same singer, so the lookups all concern the one stored picture.
    const auto title = [](const QString& list) { return QStringLiteral("Demo Band - ") + list; };
    // Kept covers without a picture file: handing them back reads no picture.
    QVariantMap stored;
    // An entry holds the picture file, here empty, and then the title: "Kept 7" maps to an empty
    // string and "Demo Band - Kept 7".
    for (int i = 0; i < kLists; ++i)
        stored.insert(QStringLiteral("Kept %1").arg(i), QStringList{QString(), title(QStringLiteral("Kept %1").arg(i))});
    // Holds the workers back until all three threads exist, so that their loops overlap.
    std::atomic<bool> go = false;
    // Must equal the number of workers started below, since the main loop ends when it reaches
    // zero.
    std::atomic<int> running = 3;
    const auto worker = [&](std::function<void(int)> step) {
        // The step is copied into the thread because the parameter is gone once this helper
        // returns. What is taken by reference belongs to the test and outlives the joins.
        return std::thread([&, step] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kLists; ++i)
                step(i);
            --running;
        });
    };
    const auto ask = [&](const QString& prefix) {
        // The prefix is copied for the same reason: the returned step runs after this call has
        // ended.
        return [&, prefix](int i) {
            auto song = std::make_shared<SongInfo>();
            song->setMusictitle(title(QStringLiteral("%1 %2").arg(prefix).arg(i)));
            loader->loadCollectionListItemImage(song, QStringLiteral("%1 %2").arg(prefix).arg(i));
        };
    };
    std::thread morning = worker(ask(QStringLiteral("Morning")));
    std::thread evening = worker(ask(QStringLiteral("Evening")));
    // For 7 it forgets "Demo Band - Kept 7", which the main thread keeps handing back, and "Demo
    // Band - Morning 7", which another worker asks for. Evening is left alone.
    std::thread forgetter = worker([&](int i) {
        for (const QString& list : {QStringLiteral("Kept %1"), QStringLiteral("Morning %1")})
            loader->delectCollectionListItemWithMusicName(title(list.arg(i)));
    });
    go = true;
    bool sawAnswer = false;
    while (running > 0) {
        loader->setRequestDict(stored);
        // This loop processes no events, so no answer should show up here. Evening is watched
        // because the forgetter never removes it, and one sighting is enough to fail the check.
        sawAnswer = sawAnswer || loader->listPicisHave(QStringLiteral("Evening 0"));
    }
    morning.join();
    evening.join();
    forgetter.join();
    EXPECT_FALSE(sawAnswer) << "a cover was found before its lookup answered";
    // The lookups still under way are settled before the loader they report to is reset.
    ASSERT_TRUE(settleWork());
    HDPlayMusicImageLoader::resetInstance();
}

// A remembered song's picture is asked for while the start's database steps are long (a very
// slow disk): the window's thread reads neither the singer picture table nor the image folder.
// A stored picture answers with no notice of the network; a singer with none hears that the
// network is asked before the answer, so the screens clear the previous singer's picture.
TEST_F(CoverLoader, TheLookupReadsTheDatabaseOffTheWindowsThread)
{
    QImage picture(300, 150, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_FALSE(storeDemoBandPicture(picture, QStringLiteral("http://pics/band.png")).isEmpty());
    struct Listener : SongImageLogicThreadDelegate {
        void SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>&, const QString& image, int) override
        {
            // Both callbacks write to one list, so the order of the notices can be compared as
            // well as their number.
            heard << (image.isEmpty() ? QStringLiteral("none") : QStringLiteral("picture"));
        }
        void SongImageLogicThreadGoesToNet(const std::shared_ptr<SongImageLogicThread>&) override
        {
            heard << QStringLiteral("network");
        }
        QStringList heard;
    };
    const auto songOf = [](const QString& title) {
        auto song = std::make_shared<SongInfo>();
        song->setMusictitle(title);
        return song;
    };

    // The database's thread is held for three seconds at most, or until both lookups were asked.
    std::promise<void> asked;
    // The wait on this has a time limit, so if a request does block on the database the test fails
    // on its timing instead of hanging.
    std::shared_future<void> released = asked.get_future().share();
    std::promise<void> holding;
    // The hold runs on a thread of its own, leaving the main thread free to make the requests
    // meanwhile.
    std::thread holder([&] {
        database()->runOnQueue([&] {
            holding.set_value();
            released.wait_for(std::chrono::seconds(3));
        });
    });
    // Without this wait the requests could get to the database before the hold does.
    holding.get_future().wait();
    Listener stored, unknown;
    QElapsedTimer asking;
    asking.start();
    SongImageLogic::ShareInstance()->GetSongImage(songOf(QStringLiteral("Demo Band - Demo Tone 1")), &stored);
    SongImageLogic::ShareInstance()->GetSongImage(songOf(QStringLiteral("Nobody Known - A Song")), &unknown);
    // Read before the hold is released, so it covers the two requests alone. One that waited for
    // the database would take about 3000 ms, well over the 1000 ms allowed below.
    const qint64 askedMs = asking.elapsed();
    asked.set_value();
    holder.join();
    EXPECT_LT(askedMs, 1000) << "the window's thread waited for the database";

    ASSERT_TRUE(processEventsUntil([&] { return stored.heard.size() == 1 && unknown.heard.size() == 2; }));
    EXPECT_EQ(stored.heard, QStringList{QStringLiteral("picture")});
    EXPECT_EQ(unknown.heard, (QStringList{QStringLiteral("network"), QStringLiteral("none")}));
}
