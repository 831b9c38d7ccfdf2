#include "CloudFixture.h"

#include "account/LoginOutcome.h"
#include "cloud/CloudListSync.h"
#include "cloud/CloudRecordReader.h"
#include "foundation/CProtocolStream.h"
#include "playback/CloudMusicList.h"
#include "playback/CloudSongListUpkeep.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

QStringList names(const QList<CloudListInfo>& lists)
{
    QStringList out;
    for (const auto& list : lists)
        out.append(list.listName);
    return out;
}

QStringList fileNames(const QList<CloudListFile>& files)
{
    QStringList out;
    for (const auto& file : files)
        out.append(file.fileName);
    return out;
}

// The command number of a request envelope.
quint16 commandOf(const QByteArray& request)
{
    CProtocolStream body(CloudListSync::CloudProtocolUnPack(request), 0);
    return body.GetLength() >= 2 ? body.ReadUShort() : 0;
}

} // namespace

using CloudController = CloudServiceTest;

TEST_F(CloudController, FirstSyncHoldsTheDefaultListAndItsSongsComeWithTheSongsNotice)
{
    sync("42");
    EXPECT_EQ(controller()->userID(), "42");
    ASSERT_EQ(controller()->DefaultList().size(), 1);
    EXPECT_EQ(controller()->DefaultList()[0].listID, 1u);
    EXPECT_TRUE(controller()->CustomList().isEmpty());
    EXPECT_TRUE(controller()->ListInfoDict().contains(CloudMusicMenguData::kDefaultListName));
    // The list-info reply's notice; the default list's files come after it, with the songs' notice.
    EXPECT_EQ(notices.entries(), (QStringList{CloudMusicMenguData::kRefreshList, CloudMusicMenguData::kRefreshMusic}));
    EXPECT_EQ(controller()->customlist(), -1);
    // Version, list infos, the default list's files: each went to the configured endpoint.
    QList<quint16> commands;
    for (const auto& request : service.requestsTo(kPath)) {
        commands.append(commandOf(request.body));
        EXPECT_EQ(request.method, "POST");
        EXPECT_TRUE(request.headers.value("user-agent").endsWith(commands.last() == 6 ? "-Update" : "-CloudMusic"));
    }
    EXPECT_EQ(commands, (QList<quint16>{6, 10, 20}));
}

// A start: the service holds the user's lists and songs and the controller holds nothing. The
// sync awaits the files of the own lists: the reply that brings that count to 0 posts the lists'
// notice (after the list-info reply's), and the one after it, whichever list it is of (the default
// list's alone), takes the count to -1 and posts no lists' notice but the songs' notice. So the
// last notice of either kind comes with the songs of every list held and counted in the size total.
TEST_F(CloudController, TheSyncsLastNoticeComesWithTheSongsOfEveryList)
{
    struct Case {
        const char* name;
        qint32 user;
        QStringList ownLists;
        int listNotices;
    };
    for (const Case& c : {Case{"the default list alone", 51, {}, 1}, Case{"own lists too", 52, {"A", "B"}, 2}}) {
        SCOPED_TRACE(c.name);
        notices.clear();
        otherDeviceAddsSong(c.user, 1, "kept.mp3", 1);
        // The service numbers a user's own lists from 2, in the order they are made.
        for (int i = 0; i < c.ownLists.size(); ++i) {
            otherDeviceAddsList(c.user, c.ownLists[i]);
            otherDeviceAddsSong(c.user, quint32(2 + i), c.ownLists[i] + ".mp3", char(2 + i));
        }
        std::mutex mutex;
        QList<quint32> heldAtNotice;
        for (const QString& name : {CloudMusicMenguData::kRefreshList, CloudMusicMenguData::kRefreshMusic})
            platform::NotificationCenter::defaultCenter()->addObserver(
                name, &heldAtNotice, [&](const QString&, const QVariantMap&) {
                    std::lock_guard lock(mutex);
                    heldAtNotice.append(controller()->usedCount());
                });
        sync(QString::number(c.user));
        platform::NotificationCenter::defaultCenter()->removeObserver(&heldAtNotice);
        EXPECT_EQ(controller()->customlist(), -1);
        EXPECT_EQ(notices.count(CloudMusicMenguData::kRefreshList), c.listNotices);
        EXPECT_EQ(notices.count(CloudMusicMenguData::kRefreshMusic), 1);
        const quint32 songs = quint32(1 + c.ownLists.size());
        ASSERT_FALSE(heldAtNotice.isEmpty());
        EXPECT_EQ(heldAtNotice.last(), songs);
        EXPECT_EQ(controller()->usedCount(), songs);
        EXPECT_EQ(controller()->totalFileSize(), 10u * songs) << "each song is of 10 bytes";
    }
}

// The login starts a sync and then empties the held lists for its replies to fill: list infos
// that came before the emptying (a near service, a slow login thread) stay; without them the
// lists are emptied.
TEST_F(CloudController, EmptyingForANewSyncKeepsTheListsItAlreadyBrought)
{
    otherDeviceAddsList(42, "A");
    sync("42");
    controller()->listLMVersion("42");
    settle();
    controller()->emptyLists();
    EXPECT_EQ(controller()->DefaultList().size(), 1);
    EXPECT_EQ(names(controller()->CustomList()), QStringList{"A"});

    script([](const QByteArray&) -> std::optional<FakeService::Reply> {
        FakeService::Reply reply;
        reply.status = 500;
        return reply;
    });
    controller()->listLMVersion("42");
    controller()->emptyLists();
    settle();
    EXPECT_TRUE(controller()->DefaultList().isEmpty());
    EXPECT_TRUE(controller()->CustomList().isEmpty());
}

// A log-out while the sync waits for the service: the answer that comes after it is dropped and
// the sync asks for nothing more (no list infos, no files), nor does a failure of it show; the
// lists are forgotten. The next login's sync runs whole.
TEST_F(CloudController, ALogOutEndsTheSyncUnderWay)
{
    otherDeviceAddsList(42, "A");
    struct Case {
        const char* name;
        int requestsBefore; // what the service answers at once
    };
    const Case cases[] = {{"the version's answer", 0}, {"the list infos' answer", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<void> release;
        const std::shared_future<void> held = release.get_future().share();
        std::atomic<int> asked{0};
        script([&, held](const QByteArray& request) -> std::optional<FakeService::Reply> {
            if (asked++ < c.requestsBefore)
                return std::nullopt;
            held.wait_for(std::chrono::seconds(10));
            FakeService::Reply reply;
            reply.body = cloud.answer(request);
            reply.contentType = "application/octet-stream";
            return reply;
        });
        const int before = service.requestCount(kPath);
        controller()->listLMVersion("42");
        ASSERT_TRUE(processEventsUntil([&] { return asked.load() > c.requestsBefore; }));
        LoginOutcome::forgetSession();
        release.set_value();
        settle();
        EXPECT_EQ(service.requestCount(kPath) - before, c.requestsBefore + 1) << "asked on after the log-out";
        EXPECT_TRUE(controller()->DefaultList().isEmpty());
        EXPECT_TRUE(controller()->CustomList().isEmpty());
        EXPECT_EQ(notices.count(CloudMusicMenguData::kRefreshList), 0);
        EXPECT_EQ(notices.count(CloudMusicMenguData::kSyncFailed), 0);
        script(nullptr);
    }
    sync("42");
    EXPECT_EQ(names(controller()->CustomList()), QStringList{"A"});
    EXPECT_EQ(controller()->DefaultList().size(), 1);
}

// A log-out that comes while an answer of the session it ends is being read (let in before the
// log-out, applied after it): the lists it brings are not held for the user who left.
TEST_F(CloudController, ALogOutWhileAnAnswerIsReadKeepsNothingOfIt)
{
    // The files of one list, as many as a reply may bring: reading them takes a while.
    CProtocolStream s;
    s.WriteUShort(144);
    const quint32 n = CloudRecordReader::kMaxFiles;
    for (quint32 v : {42u, 7u, 1u, n, 0u, n})
        s.WriteUInt(v);
    for (quint32 id = 1; id <= n; ++id) {
        for (quint32 v : {id, 0u, 0u, 0u, 0u, 1000u, 100u, id})
            s.WriteUInt(v);
        s.WriteUShort(128);
        s.WriteWordUnicodeString(QStringLiteral("f%1.mp3").arg(id));
        s.WriteUShort(0);
    }
    const QByteArray files = CloudListSync::CloudProtocolPack(s.GetData());
    // A fresh controller's session is the first; each log-out begins the next.
    for (quint64 session = 1; session <= 3; ++session) {
        SCOPED_TRACE(session);
        std::atomic<bool> began{false};
        std::thread answer([&] {
            began = true;
            controller()->sessionReply(session, files, QStringLiteral("AoneListInfo"));
        });
        while (!began)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        controller()->endSession();
        answer.join();
        EXPECT_TRUE(controller()->ListInfoDict().isEmpty());
    }
}

// Create, fill, rename, thin out and delete a list; the held lists after each step, and a
// second client that syncs sees what the first one made.
TEST_F(CloudController, EditsChangeTheHeldListsStepByStep)
{
    sync("42");
    controller()->addNetCloctionList("Road");
    settle();
    EXPECT_EQ(names(controller()->CustomList()), QStringList{"Road"});
    EXPECT_TRUE(controller()->ListInfoDict().value("Road").isEmpty());
    EXPECT_EQ(notices.count(CloudMusicMenguData::kListCreated), 1);
    EXPECT_EQ(tips.entries().last(), "新建网络列表成功");

    EXPECT_TRUE(controller()->addMoreCloctionListItem("Road", {cloudSong("a", hashText(1)), cloudSong("b", hashText(2))}));
    settle();
    EXPECT_EQ(fileNames(controller()->ListInfoDict().value("Road")), (QStringList{"a.mp3", "b.mp3"}));
    EXPECT_EQ(controller()->usedCount(), 2u);
    EXPECT_EQ(tips.count("歌曲收藏成功"), 1);
    EXPECT_EQ(tips.count("monitor 20 1 1"), 1);
    controller()->addCloctionListItem("Road", cloudSong("c", hashText(3), 5000));
    settle();
    EXPECT_EQ(fileNames(controller()->ListInfoDict().value("Road")), (QStringList{"c.mp3", "a.mp3", "b.mp3"}));
    EXPECT_EQ(controller()->ListInfoDict().value("Road")[0].fileTimeLen, 200u);

    controller()->reNameNetCloctionList("Road", "Trip", 1);
    settle();
    EXPECT_EQ(names(controller()->CustomList()), QStringList{"Trip"});
    EXPECT_FALSE(controller()->ListInfoDict().contains("Road"));
    EXPECT_EQ(controller()->ListInfoDict().value("Trip").size(), 3);

    const quint32 firstID = controller()->ListInfoDict().value("Trip")[0].fileID;
    notices.clear();
    controller()->deleteCloctionListItem("Trip", firstID);
    settle();
    EXPECT_EQ(fileNames(controller()->ListInfoDict().value("Trip")), (QStringList{"a.mp3", "b.mp3"}));
    EXPECT_EQ(notices.entries(), (QStringList{CloudMusicMenguData::kRefreshMusic, CloudMusicMenguData::kRefreshList,
                                              CloudMusicMenguData::kRefreshMusicRemove}));
    EXPECT_EQ(cloud.songCount(42), 2u);

    // A second client (a fresh controller and edit manager) sees the same lists.
    CollectListMgr::resetInstance();
    CloudMusicMenguData::resetInstance();
    controller()->setHooks(hooks());
    sync("42");
    EXPECT_EQ(names(controller()->CustomList()), QStringList{"Trip"});
    EXPECT_EQ(fileNames(controller()->ListInfoDict().value("Trip")), (QStringList{"a.mp3", "b.mp3"}));

    controller()->delectNetCloctionList("Trip");
    settle();
    EXPECT_TRUE(controller()->CustomList().isEmpty());
    EXPECT_EQ(tips.entries().last(), "成功删除收藏列表");
    // The deleted list's files still count until a sync for another user.
    EXPECT_EQ(controller()->usedCount(), 2u);
    sync("43");
    EXPECT_EQ(controller()->usedCount(), 0u);
}

// Another device changed the lists: the next edit learns from its reply that this client was
// behind, applies nothing, and a full sync brings both changes.
TEST_F(CloudController, AnEditBehindTheServiceStartsAFullSync)
{
    sync("42");
    controller()->addNetCloctionList("Mine");
    settle();
    otherDeviceAddsList(42, "Theirs");
    tips.clear();
    controller()->addNetCloctionList("Later");
    settle();
    EXPECT_EQ(tips.count("新建网络列表成功"), 0);
    QStringList held = names(controller()->CustomList());
    held.sort();
    EXPECT_EQ(held, (QStringList{"Later", "Mine", "Theirs"}));

    // The same for a song list: the other device added a song to "Mine" first.
    otherDeviceAddsSong(42, listID("Mine"), "x.mp3", 7);
    controller()->addMoreCloctionListItem("Mine", {cloudSong("y", hashText(8))});
    settle();
    EXPECT_EQ(tips.count("歌曲收藏成功"), 0);
    QStringList files = fileNames(controller()->ListInfoDict().value("Mine"));
    files.sort();
    EXPECT_EQ(files, (QStringList{"x.mp3", "y.mp3"}));
}

TEST_F(CloudController, FailureStatusesAndHttpFailuresAreReported)
{
    sync("42");
    controller()->addNetCloctionList("L");
    settle();
    script([](const QByteArray& request) -> std::optional<FakeService::Reply> {
        if (commandOf(request) == 6)
            return FakeService::Reply::text("", 500);
        CProtocolStream failure;
        failure.WriteUShort(147);
        FakeService::Reply reply;
        reply.body = CloudListSync::CloudProtocolPack(failure.GetData());
        return reply;
    });
    const struct {
        std::function<void()> edit;
        QString tip;
    } cases[] = {
        {[] { controller()->addNetCloctionList("M"); }, "新建网络列表失败"},
        {[] { controller()->delectNetCloctionList("L"); }, "删除收藏列表失败"},
        {[] { controller()->reNameNetCloctionList("L", "N", 1); }, "重命名收藏列表失败"},
        {[] { controller()->addMoreCloctionListItem("L", {cloudSong("s", hashText(5))}); }, "收藏失败"},
    };
    for (const auto& c : cases) {
        tips.clear();
        c.edit();
        settle();
        EXPECT_EQ(tips.entries().value(0), c.tip);
        EXPECT_EQ(names(controller()->CustomList()), QStringList{"L"});
    }
    EXPECT_EQ(tips.count("monitor 20 0 1"), 1);

    // Offline when the failure arrives: the offline wording.
    env->connected = false;
    tips.clear();
    CProtocolStream failure;
    failure.WriteUShort(149);
    controller()->didReceiveData(CloudListSync::CloudProtocolPack(failure.GetData()), "addNetCloctionList");
    EXPECT_EQ(tips.entries(), QStringList{"新建网络列表失败，请检查网络是否连通"});
    env->connected = true;

    // An HTTP failure: the failure notice with the job's text, and the text as a tip.
    tips.clear();
    notices.clear();
    controller()->listLMVersion("42");
    settle();
    EXPECT_EQ(notices.entries(), QStringList{CloudMusicMenguData::kSyncFailed});
    EXPECT_EQ(controller()->errReason(), "服务器错误:500");
    EXPECT_TRUE(processEventsUntil([&] { return tips.count("服务器错误:500") == 1; }));
}

// A sync step whose answer cannot be read fails with a text for the failure tip: the version and
// the list infos, as the files step already did; an empty text showed the user a blank tip.
TEST_F(CloudController, AnUnreadableSyncAnswerFailsWithAText)
{
    for (const quint16 command : {quint16(6), quint16(10)}) {
        SCOPED_TRACE(command);
        script([command](const QByteArray& request) -> std::optional<FakeService::Reply> {
            if (commandOf(request) != command)
                return std::nullopt;
            return FakeService::Reply::text("<html>busy</html>");
        });
        notices.clear();
        sync("42");
        EXPECT_EQ(notices.count(CloudMusicMenguData::kSyncFailed), 1);
        EXPECT_FALSE(controller()->errReason().isEmpty());
        script(nullptr);
        CloudMusicMenguData::resetInstance();
    }
}

TEST_F(CloudController, CapacityAndSizeLimitsRefuseAdditions)
{
    sync("42");
    controller()->addNetCloctionList("L");
    settle();
    env->capacity = 3;
    EXPECT_TRUE(controller()->addMoreCloctionListItem("L", {cloudSong("a", hashText(1)), cloudSong("b", hashText(2))}));
    settle();
    EXPECT_FALSE(controller()->addMoreCloctionListItem("L", {cloudSong("c", hashText(3)), cloudSong("d", hashText(4))}));
    EXPECT_EQ(notices.count(CloudMusicMenguData::kSizeLimit), 1);
    EXPECT_TRUE(controller()->addMoreCloctionListItem("L", {cloudSong("c", hashText(3))}));
    settle();
    EXPECT_EQ(controller()->usedCount(), 3u);
    env->capacity = 0xFFFFFFFF;
    QList<std::shared_ptr<SongInfo>> many;
    for (int i = 10; i < 20; ++i)
        many.append(cloudSong(QString::number(i), hashText(i)));
    EXPECT_TRUE(controller()->addMoreCloctionListItem("L", many));
    settle();
    EXPECT_EQ(controller()->usedCount(), 13u);
    // An unknown list is no refusal: nothing is sent, the songs are remembered all the same.
    const int asked = service.requestCount(kPath);
    EXPECT_TRUE(controller()->addMoreCloctionListItem("Nowhere", many));
    EXPECT_EQ(controller()->addinfoArray().size(), 10);
    settle();
    EXPECT_EQ(service.requestCount(kPath), asked);

    // One song: the 5 GiB total includes what the controller has counted so far.
    const quint64 room = CloudMusicMenguData::kTotalSizeLimit - controller()->totalFileSize();
    notices.clear();
    controller()->addCloctionListItem("L", cloudSong("big", hashText(30), quint32(std::min<quint64>(room + 1, 0xFFFFFFFF))));
    EXPECT_EQ(notices.count(CloudMusicMenguData::kSizeLimit), room + 1 <= 0xFFFFFFFF ? 1 : 0);
}

// The files reply of one list is cut off (the job's silent retry too): the held state stays
// whole, that list keeping the files it had, and the next sync completes it.
TEST_F(CloudController, ASyncCutOffKeepsTheHeldListsWholeAndTheNextSyncCompletesIt)
{
    sync("42");
    controller()->addNetCloctionList("A");
    settle();
    controller()->addNetCloctionList("B");
    settle();
    controller()->addMoreCloctionListItem("A", {cloudSong("a1", hashText(1))});
    controller()->addMoreCloctionListItem("B", {cloudSong("b1", hashText(2))});
    settle();
    otherDeviceAddsSong(42, listID("A"), "a2.mp3", 3);
    otherDeviceAddsSong(42, listID("B"), "b2.mp3", 4);

    const quint32 bID = listID("B");
    std::atomic<int> cut{0};
    script([&](const QByteArray& request) -> std::optional<FakeService::Reply> {
        CProtocolStream body(CloudListSync::CloudProtocolUnPack(request), 0);
        if (body.ReadUShort() != 20)
            return std::nullopt;
        body.ReadUShort();
        body.ReadInt();
        if (body.ReadUInt32() != bID)
            return std::nullopt;
        ++cut;
        FakeService::Reply reply;
        reply.body = cloud.answer(request);
        reply.dropAfter = 12;
        return reply;
    });
    sync("42");
    EXPECT_GE(cut.load(), 1);
    EXPECT_EQ(fileNames(controller()->ListInfoDict().value("A")), (QStringList{"a2.mp3", "a1.mp3"}));
    EXPECT_EQ(fileNames(controller()->ListInfoDict().value("B")), QStringList{"b1.mp3"});
    EXPECT_EQ(names(controller()->CustomList()), (QStringList{"A", "B"}));
    EXPECT_FALSE(controller()->errReason().isEmpty());
    EXPECT_GE(notices.count(CloudMusicMenguData::kSyncFailed), 1);

    script(nullptr);
    sync("42");
    EXPECT_EQ(fileNames(controller()->ListInfoDict().value("B")), (QStringList{"b2.mp3", "b1.mp3"}));
    EXPECT_EQ(controller()->usedCount(), 4u);
}

TEST_F(CloudController, SongsAddedToThePlayingCloudListJoinTheCloudSongList)
{
    sync("42");
    controller()->addNetCloctionList("P");
    settle();
    controller()->addMoreCloctionListItem("P", {cloudSong("one", hashText(1))});
    settle();
    EXPECT_TRUE(playing.entries().isEmpty());
    PlayListConProtocol::playListConProtocol()->setNowplaylistname("is_mubixcloudlistP");
    controller()->addMoreCloctionListItem("P", {cloudSong("two", hashText(2)), cloudSong("three", hashText(3))});
    settle();
    EXPECT_EQ(playing.entries(), (QStringList{"two", "three"}));
}

TEST_F(CloudController, ThePlayersCloudSongListFollowsTheEditsOfThePlayingList)
{
    CloudMusicList::reset();
    CloudSongListUpkeep::install();
    sync("42");
    controller()->addNetCloctionList("P");
    settle();
    PlayListConProtocol::playListConProtocol()->setNowplaylistname("is_mubixcloudlistP");
    controller()->addMoreCloctionListItem("P", {cloudSong("one", hashText(1)), cloudSong("two", hashText(2))});
    settle();
    const auto list = CloudMusicList::cloudMusicList();
    ASSERT_EQ(list->songCount(), 2);
    controller()->deleteCloctionListItem("P", controller()->ListInfoDict().value("P")[0].fileID);
    settle();
    ASSERT_EQ(list->songCount(), 1);
    EXPECT_EQ(list->songInfoForIndex(0)->fileName(), "two");
    CloudMusicList::reset();
}

// A list operation's note is kept for the tip time, the latest replacing the one before; no tip
// shows and nothing is posted for it.
TEST_F(CloudController, AnOperationNoteIsKeptWithoutShowingIt)
{
    int alerts = 0;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("ALERT_INFO"), this, [&](const QString&, const QVariantMap&) { ++alerts; });
    EXPECT_EQ(controller()->infoObject().sec(), 0);
    for (const char* note : {"列表已创建", "歌曲已删除"}) {
        controller()->collectListOperationNote(QString::fromUtf8(note));
        EXPECT_EQ(controller()->infoObject().message(), QString::fromUtf8(note));
        EXPECT_EQ(controller()->infoObject().sec(), 2);
    }
    EXPECT_EQ(alerts, 0);
    EXPECT_TRUE(tips.entries().isEmpty());
}

// The answer of every edit, good or refused, ends the edit's loading notice on the reply
// thread; the sync's own answers do not.
TEST_F(CloudController, EditAnswersEndTheLoadingNotice)
{
    CloudRecorder ends;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("REMOVE_NETLOAD_VIEW"), this, [&](const QString&, const QVariantMap& info) {
            ends.record(info.value(QStringLiteral("object")).toString());
        });
    sync("42");
    EXPECT_TRUE(ends.entries().isEmpty());
    controller()->addNetCloctionList("L");
    settle();
    controller()->addMoreCloctionListItem("L", {cloudSong("a", hashText(1))});
    settle();
    controller()->reNameNetCloctionList("L", "M", 1);
    settle();
    EXPECT_EQ(ends.entries(), (QStringList{"syning", "syning", "syning"}));
    CProtocolStream refused;
    refused.WriteUShort(149);
    controller()->didReceiveData(CloudListSync::CloudProtocolPack(refused.GetData()), "delectNetCloctionList");
    EXPECT_EQ(ends.count("syning"), 4);
    platform::NotificationCenter::defaultCenter()->removeObserver(this, QStringLiteral("REMOVE_NETLOAD_VIEW"));
}

// Each list of a list-info reply brings a request for its files: a reply of more lists than the
// reader takes fails the sync before any is asked for, and the lists together keep no more files
// than one reply may bring.
TEST_F(CloudController, ASyncTakesNoMoreListsOrFilesThanItsReaderDoes)
{
    const auto packed = [](const CProtocolStream& body) {
        FakeService::Reply reply;
        reply.body = CloudListSync::CloudProtocolPack(body.GetData());
        return reply;
    };
    const auto listsReply = [&](quint32 n) {
        CProtocolStream s;
        s.WriteUShort(144);
        for (quint32 v : {42u, 1u, n, 0u, n})
            s.WriteUInt(v);
        for (quint32 i = 0; i < n; ++i) {
            for (quint32 v : {i + 2, 1u, i, 0u})
                s.WriteUInt(v);
            s.WriteWordUnicodeString(QStringLiteral("L%1").arg(i));
        }
        return packed(s);
    };
    const auto filesOf = [&](quint32 listID, quint32 n) {
        CProtocolStream s;
        s.WriteUShort(144);
        for (quint32 v : {42u, listID, 1u, n, 0u, n})
            s.WriteUInt(v);
        for (quint32 id = 1; id <= n; ++id) {
            for (quint32 v : {id, 0u, 0u, 0u, 0u, 200000u, 100u, id}) // id, hash, length, size, weight
                s.WriteUInt(v);
            s.WriteUShort(128);
            s.WriteWordUnicodeString(QStringLiteral("f%1.mp3").arg(id));
            s.WriteUShort(0);
        }
        return packed(s);
    };
    std::atomic<quint32> lists{CloudRecordReader::kMaxLists + 1};
    std::atomic<int> filesAsked{0};
    const quint32 half = CloudRecordReader::kMaxFiles / 2 + 1;
    script([&](const QByteArray& request) -> std::optional<FakeService::Reply> {
        CProtocolStream body(CloudListSync::CloudProtocolUnPack(request), 0);
        const quint16 command = body.ReadUShort();
        if (command == 10)
            return listsReply(lists);
        if (command != 20)
            return std::nullopt;
        ++filesAsked;
        body.ReadUShort();
        body.ReadInt();
        return filesOf(body.ReadUInt32(), half);
    });
    sync("42");
    EXPECT_EQ(filesAsked.load(), 0);
    EXPECT_EQ(notices.count(CloudMusicMenguData::kSyncFailed), 1);
    EXPECT_TRUE(controller()->CustomList().isEmpty());

    lists = 2;
    sync("42");
    EXPECT_EQ(filesAsked.load(), 2);
    EXPECT_EQ(controller()->CustomList().size(), 2);
    EXPECT_EQ(controller()->usedCount(), half);
    EXPECT_EQ(controller()->errReason(), "服务器错误:0");
}

// The service may keep a new list under another name than asked (it shortens or cleans names):
// the lists show the name the reply gives, once, and the add worker is told that name.
TEST_F(CloudController, ANewListShowsTheNameTheServiceGaveIt)
{
    sync("42");
    script([this](const QByteArray& request) -> std::optional<FakeService::Reply> {
        if (commandOf(request) != 100)
            return std::nullopt;
        CProtocolStream body;
        head(body, 100, 42);
        body.WriteUInt(0);
        body.WriteUInt(1);
        body.WriteChar(1);
        body.WriteUInt(0);
        body.WriteUInt(1);
        body.WriteWordUnicodeString(QStringLiteral("Road trip"));
        FakeService::Reply reply;
        reply.body = cloud.answer(CloudListSync::CloudProtocolPack(body.GetData()));
        reply.contentType = "application/octet-stream";
        return reply;
    });
    controller()->addNetCloctionList(QStringLiteral("  Road trip  "));
    settle();
    EXPECT_EQ(names(controller()->CustomList()), QStringList{"Road trip"});
    EXPECT_TRUE(controller()->ListInfoDict().contains("Road trip"));
    EXPECT_FALSE(controller()->ListInfoDict().contains("  Road trip  "));
    EXPECT_EQ(notices.count(CloudMusicMenguData::kListCreated), 1);
    sync("42");
    EXPECT_EQ(names(controller()->CustomList()), QStringList{"Road trip"});
}
