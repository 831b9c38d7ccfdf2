/*
 * Lets tests drive the real cloud list controller against a fake HTTP service and look at both
 * ends afterwards. SetUp resets the shared singletons, answers the configuration requests so that
 * the client learns the loopback address, and then attaches the recorders. A request posted to the
 * list path goes first to the test's script, if one is set, and otherwise to the cloud list
 * service; the outcome shows up as notices, tips and table contents. Requests finish in the
 * background, so a test calls settle, or sync which includes it, before it checks results.
 */
#pragma once

#include "CloudListService.h"
#include "cloud/CloudListSync.h"
#include "cloud/CloudMusicMenguData.h"
#include "cloud/CollectListMgr.h"
#include "cloud/PlayListConProtocol.h"
#include "foundation/CProtocolStream.h"
#include "foundation/fileengine.h"
#include "library/SongInfo.h"
#include "platform/NotificationCenter.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpSharedQueue.h"
#include "settings/MXConfigure.h"
#include "settings/ServiceEnvironment.h"
#include "settings/ServiceHost.h"
#include "support/FakeService.h"
#include "support/ProcessEvents.h"
#include "support/SettleWork.h"
#include "support/TempHome.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Connectivity and the signed-in account as a test sets them.
class CloudTestEnvironment : public ServiceEnvironment {
public:
    // Both values are atomic, so a test can change them in the middle of a run while another
    // thread asks for them.
    std::atomic<bool> connected{true};
    std::atomic<quint32> capacity{1000};
    bool isNetConnected() const override { return connected; }
    bool isOffline() const override { return false; }
    bool isUseWifi() const override { return true; }
    quint32 userCloudCount() const override { return capacity; }
    void checkForcedUpdate() override {}
};

// Notices and tips of the controller, in the order they came.
class CloudRecorder {
public:
    void record(const QString& entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.append(entry);
    }
    // Returns a copy made under the lock, so a test can walk through it while new entries are
    // still being added.
    QStringList entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    // Counts entries equal to the whole text, not entries containing it. Each call takes its own
    // snapshot, so two calls agree for certain only once the client is at rest.
    int count(const QString& entry) const { return int(entries().count(entry)); }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_entries;
};

inline std::shared_ptr<SongInfo> cloudSong(const QString& name, const QString& hash, quint32 size = 1000,
                                           double seconds = 200.0)
{
    auto song = std::make_shared<SongInfo>();
    song->setFileName(name);
    song->setStrFileHash(hash);
    song->setFileSize(size);
    // The length is in seconds here but in milliseconds in a request: the default 200.0 matches
    // the 200000 that otherDeviceAddsSong writes.
    song->setDuration(seconds);
    song->setBitrate(128);
    return song;
}

// A hash text of 32 hexadecimal digits made from a small number.
inline QString hashText(int n) { return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0')); }

// The demo host's cloud list service behind the fake service's loopback port, the configuration
// naming it under "netfavorite", and a fresh controller whose notices and tips are recorded.
class CloudServiceTest : public ::testing::Test {
protected:
    // The route, the configuration document and the request count in settle all use this path, so
    // they cannot drift apart.
    static constexpr const char* kPath = "/cloudlist";

    void SetUp() override
    {
        fileengine::InitPath();
        ConfigProtocol::resetCache();
        ServiceEnvironment::setInstance(env);
        // The override has to stand before the thread below fetches the configuration, because
        // that fetch must reach the loopback service.
        ServiceHost::setOverride(service.baseUrl());
        MXConfigure::reset();
        CdnProtocol::reset();
        CollectListMgr::resetInstance();
        CloudMusicMenguData::resetInstance();
        PlayListConProtocol::resetInstance();
        service.route("GET", "/check/isCn", FakeService::Reply::json(R"({"status":1,"flag":"1"})"));
        const QByteArray document = "<config><status>1</status><configversion>1</configversion><netfavorite>"
            + service.url(kPath).toUtf8() + "</netfavorite></config>";
        // Command 600 asks for the version and gets 1, the same number as configversion in the
        // document; other commands get the document itself. It is captured by value because the
        // route outlives this function's locals.
        service.route("GET", "/new/app/i/config.php", [document](const FakeService::Request& r) {
            if (r.query.value("cmd") == QLatin1String("600"))
                return FakeService::Reply::json(R"({"status":1,"configver":1})");
            return FakeService::Reply::text(document);
        });
        service.route("POST", kPath, [this](const FakeService::Request& r) {
            {
                // The lock is held while the script runs, so a script must not call script()
                // itself: the mutex is not recursive.
                std::lock_guard lock(m_scriptMutex);
                if (m_script) {
                    if (auto scripted = m_script(r.body))
                        return *scripted;
                }
            }
            FakeService::Reply reply;
            reply.body = cloud.answer(r.body);
            reply.contentType = "application/octet-stream";
            // An empty answer means the service could not serve the request, and the client sees
            // that as HTTP status 400.
            reply.status = reply.body.isEmpty() ? 400 : 200;
            return reply;
        });
        // The configuration is fetched off the main thread, as at start-up.
        std::thread([] {
            // Joining at once means that the configuration is complete before the address is
            // compared below.
            CdnProtocol::cndprotocol()->CDNConfigVer();
            CdnProtocol::cndprotocol()->CDNConfigPath();
        }).join();
        // If this fails, SetUp returns here and GoogleTest skips the test body but still runs
        // TearDown.
        ASSERT_EQ(CloudListSync::cloudListURL(), service.url(kPath));
        // Only the name of a notice is kept, not its values. The observers are registered under
        // this fixture, so TearDown can drop them with one call.
        for (const QString& name : {CloudMusicMenguData::kRefreshList, CloudMusicMenguData::kSyncFailed,
                                    CloudMusicMenguData::kRefreshMusic, CloudMusicMenguData::kRefreshMusicRemove,
                                    CloudMusicMenguData::kListCreated, CloudMusicMenguData::kSizeLimit})
            platform::NotificationCenter::defaultCenter()->addObserver(
                name, this, [this](const QString& n, const QVariantMap&) { notices.record(n); });
        controller()->setHooks(hooks());
    }

    // Waits first, so that no request is still running when the singletons it uses are reset. The
    // observers go next because their lambda writes to a recorder of this fixture.
    void TearDown() override
    {
        settle();
        platform::NotificationCenter::defaultCenter()->removeObserver(this);
        HttpSharedQueue::shutdown();
        CloudMusicMenguData::resetInstance();
        CollectListMgr::resetInstance();
        PlayListConProtocol::resetInstance();
        ServiceHost::setOverride(QString());
        ServiceEnvironment::setInstance(nullptr);
        MXConfigure::reset();
        CdnProtocol::reset();
        ConfigProtocol::resetCache();
    }

    // Tips and monitor reports share one recorder, which keeps their order relative to each other.
    // A report of type 1, state 2 and parameter 3 is stored as "monitor 1 2 3".
    CloudListHooks hooks()
    {
        CloudListHooks h;
        h.showTip = [this](const QString& text) { tips.record(text); };
        h.sendMonitor = [this](int type, int state, int parameter) {
            tips.record(QStringLiteral("monitor %1 %2 %3").arg(type).arg(state).arg(parameter));
        };
        h.addToCloudSongList = [this](const QList<std::shared_ptr<SongInfo>>& songs) {
            for (const auto& song : songs)
                playing.record(song->fileName());
        };
        return h;
    }

    static std::shared_ptr<CloudMusicMenguData> controller() { return CloudMusicMenguData::CloudMusicMenu(); }

    // A reply of the test's own for requests it picks (nothing: the service answers).
    void script(std::function<std::optional<FakeService::Reply>(const QByteArray& request)> fn)
    {
        std::lock_guard lock(m_scriptMutex);
        m_script = std::move(fn);
    }

    // Waits until no request of the controller is queued or in flight and the service has been
    // asked nothing new while the client came to rest.
    void settle()
    {
        // Starting at -1 forces at least one pass. The loop ends after a pass in which the count
        // did not change, since a finished reply may itself have caused another request.
        int before = -1;
        while (before != service.requestCount(kPath)) {
            before = service.requestCount(kPath);
            controller()->waitUntilRequestsStarted();
            // A failed assertion leaves only settle: the caller carries on, with the failure
            // recorded.
            ASSERT_TRUE(settleWork());
        }
    }

    void sync(const QString& user)
    {
        controller()->listLMVersion(user);
        settle();
    }

    // Edits of another device of the same user, straight to the service.
    void otherDeviceAddsList(qint32 user, const QString& name)
    {
        // Field order: head, known version 0, one entry, operation 1 (add), id 0 for a list that
        // has none yet, order weight 9, name.
        CProtocolStream body;
        head(body, 100, user);
        body.WriteUInt(0);
        body.WriteUInt(1);
        body.WriteChar(1);
        body.WriteUInt(0);
        body.WriteUInt(9);
        body.WriteWordUnicodeString(name);
        // Calling the service object directly bypasses the HTTP route, so neither the script nor
        // the request count notices this edit.
        ASSERT_FALSE(cloud.answer(CloudListSync::CloudProtocolPack(body.GetData())).isEmpty());
    }
    void otherDeviceAddsSong(qint32 user, quint32 listID, const QString& name, char hashByte)
    {
        CProtocolStream body;
        head(body, 200, user);
        body.WriteUInt(listID);
        body.WriteUInt(0);
        body.WriteUInt(1);
        body.WriteChar(1);
        body.WriteUInt(0);
        // The sixteen hash bytes are all the same, so a test picks a song's identity with one
        // character.
        body.WriteMem(QByteArray(16, hashByte));
        body.WriteUInt(200000);
        body.WriteUInt(10);
        body.WriteUInt(0);
        body.WriteUShort(128);
        body.WriteWordUnicodeString(name);
        // Zero says that no extra block follows the name.
        body.WriteUShort(0);
        ASSERT_FALSE(cloud.answer(CloudListSync::CloudProtocolPack(body.GetData())).isEmpty());
    }
    // These eight bytes open an edit request: command, the fixed 6950, and the user.
    static void head(CProtocolStream& body, quint16 command, qint32 user)
    {
        body.WriteUShort(command);
        body.WriteUShort(6950);
        body.WriteInt(user);
    }
    // Gives 0 for a name the table does not hold, so a test can compare without checking for null.
    static quint32 listID(const QString& name)
    {
        const auto list = CollectListMgr::collectLisgMgr()->collectListInfoForListName(name);
        return list ? list->listID : 0;
    }

    TempHome home;
    FakeService service;
    CloudListService cloud;
    std::shared_ptr<CloudTestEnvironment> env = std::make_shared<CloudTestEnvironment>();
    CloudRecorder notices;
    CloudRecorder tips;
    CloudRecorder playing;

private:
    std::mutex m_scriptMutex;
    std::function<std::optional<FakeService::Reply>(const QByteArray&)> m_script;
};
