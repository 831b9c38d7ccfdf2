#pragma once

#include "support/FakeService.h"
#include "support/ProcessEvents.h"
#include "support/SettleWork.h"
#include "support/TempHome.h"

#include "catalogue/DownLoadUrlProtocol.h"
#include "library/SongURLServices.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/ServiceHost.h"

#include "download/DownTaskStore.h"
#include "download/DownloadMgr.h"
#include "download/DownloadNotice.h"
#include "foundation/MXCommonTools.h"
#include "foundation/fileengine.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "platform/NotificationCenter.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <future>
#include <utility>

#include <gtest/gtest.h>

// Bytes that differ from position to position, so a misplaced block shows.
inline QByteArray songBytes(qsizetype size, int seed = 1)
{
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char(((i * 7919) >> 5) + seed * 31);
    return b;
}

// A file named in the folder that holds the bytes, as a partial file does before a transfer.
inline QString fileHolding(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "not written: " << path.toStdString();
    return path;
}

// An online mp3 song whose address needs no renewal.
inline SongInfoPtr onlineSong(const QString& name, const QString& url, qint64 size, const QString& hash = QString())
{
    auto s = std::make_shared<SongInfo>();
    s->setFileName(name);
    s->setMusictitle(name);
    s->setStrFileHash(hash.isNull() ? MXCommonTools::stringToMd5String(name) : hash);
    s->setSongURL(url);
    s->setSongURLCheckTime(QDateTime::currentDateTime());
    s->setUrlFileType(SongInfo::KindMp3);
    s->setDownloadFileType(SongInfo::KindMp3);
    s->setFileSize(quint32(size));
    s->setMp3FileSize(quint32(size));
    s->setStoreType(1);
    return s;
}

// The song's hash as the catalogue gives it: the MD5 of its file.
inline QString md5Of(const QByteArray& body)
{
    return MXCommonTools::md5ToString(QCryptographicHash::hash(body, QCryptographicHash::Md5));
}

// Serves the body in slow pieces to a request without a range, so a test can stop it midway;
// a ranged request gets the rest at once.
inline void serveSlowly(FakeService& service, const QString& path, const QByteArray& body)
{
    service.route(QStringLiteral("GET"), path, [body](const FakeService::Request& req) {
        FakeService::Reply r;
        r.body = body;
        if (!req.headers.contains(QStringLiteral("range"))) {
            r.chunkSize = 20000;
            r.chunkDelayMs = 30;
        }
        return r;
    });
}

// The song tracker of the service, asked for song addresses as the application asks it, which
// holds every lookup until the test lets it answer with the reply given. It lets go however the
// test ends, so the service can stop.
class HeldTracker {
public:
    HeldTracker(FakeService& service, const QByteArray& reply)
        : m_service(service)
    {
        ServiceHost::setOverride(service.baseUrl());
        CdnProtocol::reset();
        ConfigProtocol::resetCache();
        DownLoadUrlProtocol::installSongURLServices();
        service.clearLog();
        service.route(QStringLiteral("GET"), QStringLiteral("/i/"),
                      [held = m_held, reply](const FakeService::Request&) {
                          held.wait();
                          FakeService::Reply r = FakeService::Reply::json(reply);
                          r.headers.insert("Connection", "close");
                          return r;
                      });
    }
    ~HeldTracker()
    {
        answer();
        SongURLServices::install({});
        ServiceHost::setOverride(QString());
    }
    HeldTracker(const HeldTracker&) = delete;
    HeldTracker& operator=(const HeldTracker&) = delete;

    int lookups() const { return m_service.requestCount(QStringLiteral("/i/")); }
    void answer()
    {
        if (!std::exchange(m_answered, true))
            m_release.set_value();
    }

private:
    FakeService& m_service;
    std::promise<void> m_release;
    std::shared_future<void> m_held = m_release.get_future().share();
    bool m_answered = false;
};

// Every "DOWNLOAD_INFO" reason posted, in order.
class NoticeLog {
public:
    NoticeLog()
    {
        platform::NotificationCenter::defaultCenter()->addObserver(
            DownloadNotice::kName, this, [this](const QString&, const QVariantMap& info) {
                reasons.append(DownloadNotice::reason(info));
                infos.append(info);
            });
    }
    ~NoticeLog() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }
    int count(int reason) const { return int(reasons.count(reason)); }
    QList<int> reasons;
    QList<QVariantMap> infos;
};

// A fresh home with the application database and a fresh download manager.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fileengine::InitPath();
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
    }
    // The work a test left (a failed request's report, a write of the settings) ends before the home
    // goes: a file written into the home while it is removed leaves the folder behind.
    void TearDown() override
    {
        DownloadMgr::resetInstance();
        endWork();
        DataPersistenceFactory::reset();
    }

    static std::shared_ptr<DownloadMgr> mgr() { return DownloadMgr::downloadMgr(); }

    static SongInfoPtr song(const QString& name, const QString& url, qint64 size, const QString& hash = QString())
    {
        return onlineSong(name, url, size, hash);
    }
    // The song whose file is the body: its size and hash.
    static SongInfoPtr song(const QString& name, const QString& url, const QByteArray& body)
    {
        return onlineSong(name, url, body.size(), md5Of(body));
    }

    static QByteArray fileAt(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QStringList songFolder() { return QDir(MXCommonTools::targetFileDir()).entryList(QDir::Files | QDir::Hidden); }

    // Waits, turning the main loop, until every task has left the unfinished list.
    static bool waitAllFinished(int timeoutMs = 20000)
    {
        return processEventsUntil([] { return mgr()->allTaskCount() == 0; }, timeoutMs);
    }

    TempHome home;
    NoticeLog notices;
};
