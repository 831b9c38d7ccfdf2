/*
 * Checks what the listening cache keeps on disk and in its database: the thirty newest songs, only
 * bytes that are really the song, and only names that stay inside the cache folder. Each test
 * hands bytes to saveBuffToCacheFiles and then compares its result with the database rows and the
 * files, which have to agree. A manual clock supplies the times by which songs are ordered and
 * trimmed, so tests that depend on age advance it between saves.
 */
#include "ToneFiles.h"

#include "foundation/MXCommonTools.h"
#include "foundation/fileengine.h"
#include "library/CacheDBManager.h"
#include "library/LibraryDb.h"
#include "platform/ManualClock.h"
#include "playback/ListenCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

class ListenCacheTest : public ::testing::Test {
protected:
    LibraryDb db;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();

    void SetUp() override
    {
        fileengine::InitPath();
        platform::Clock::setInstance(clock);
    }
    // The clock is shared by the whole process, so it must not stay installed for later tests.
    void TearDown() override { platform::Clock::setInstance(nullptr); }

    // Sets no hash; the test that checks hashes adds its own.
    static SongInfoPtr song(const QString& name)
    {
        auto s = std::make_shared<SongInfo>();
        s->setFileName(name);
        s->setStoreType(1);
        s->setDownloadFileType(SongInfo::KindMp3);
        return s;
    }
    // Newest first, in the order of the query, so first() is the song cached last.
    static QStringList cachedNames()
    {
        QStringList names;
        for (const auto& row : CacheDBManager::allCacheMusicSortByTime())
            names << row.value("musicname").toString();
        return names;
    }
};

TEST_F(ListenCacheTest, KeepsTheThirtyNewestSongsWithTheirFiles)
{
    for (int i = 0; i < 31; ++i) {
        // A second between saves gives each song its own time, so s0 is clearly the oldest of the
        // 31 and the one dropped.
        clock->advance(1000);
        ASSERT_TRUE(ListenCache::saveBuffToCacheFiles(song(QStringLiteral("s%1").arg(i)), ToneFiles::mp3(1)));
    }
    const QStringList names = cachedNames();
    EXPECT_EQ(names.size(), 30);
    EXPECT_EQ(names.first(), "s30.mp3");
    EXPECT_FALSE(names.contains("s0.mp3"));
    EXPECT_FALSE(QFile::exists(MXCommonTools::cacheFilePath("s0.mp3")));
    EXPECT_TRUE(QFile::exists(MXCommonTools::cacheFilePath("s1.mp3")));
    // Counting the files also catches one left behind without a database row.
    EXPECT_EQ(QDir(MXCommonTools::cacheFileDir()).entryList(QDir::Files).size(), 30);

    // Caching a song again refreshes its time and keeps its first file; nothing is trimmed.
    clock->advance(1000);
    // s1 is now the oldest of the thirty. Passing a two-second tone makes it visible whether the
    // file gets replaced.
    ASSERT_TRUE(ListenCache::saveBuffToCacheFiles(song("s1"), ToneFiles::mp3(2)));
    EXPECT_EQ(cachedNames().first(), "s1.mp3");
    EXPECT_EQ(cachedNames().size(), 30);
    QFile f(MXCommonTools::cacheFilePath("s1.mp3"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Still the one-second tone from the first save, although the row's time is new.
    EXPECT_EQ(f.readAll(), ToneFiles::mp3(1));
}

// Only bytes that are the song are kept: they decode, and match the hash it was fetched by where
// that hash names the file. Both qualities are asked for by the MP3's hash, so an m4a heard at
// quality 1 is kept without it.
TEST_F(ListenCacheTest, KeepsOnlyBytesThatAreTheSong)
{
    const QByteArray tone = ToneFiles::mp3(2);
    const QByteArray m4a = ToneFiles::read(QStringLiteral("tone_8s.m4a"));
    ASSERT_FALSE(m4a.isEmpty());
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(tone, QCryptographicHash::Md5).toHex()).toUpper();
    // Noise as long as the real song, so its size gives nothing away, and computed from the index,
    // so each run gets the same bytes.
    QByteArray noise(tone.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString hash;
        bool kept;
        int kind = SongInfo::KindMp3;
    };
    // The half song fails on the hash of the whole one. Text that is no MD5 cannot be compared, so
    // decoding alone decides there. The m4a passes with a hash that is not its own, but m4a noise
    // still has to decode and is refused.
    const Case cases[] = {
        {"song", tone, hash, true},
        {"songWithoutHash", tone, QStringLiteral("not-an-md5"), true},
        {"halfTheSong", tone.left(tone.size() / 2), hash, false},
        {"noise", noise, QString(), false},
        {"m4aAskedByTheMp3Hash", m4a, hash, true, SongInfo::KindM4a},
        {"m4aNoise", noise, hash, false, SongInfo::KindM4a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SongInfoPtr s = song(QLatin1String(c.name));
        s->setStrFileHash(c.hash);
        s->setUrlFileType(c.kind);
        s->setDownloadFileType(c.kind);
        const QString file = MXCommonTools::createFileNameFromSongInfo(s.get());
        // The return value, the file and the row are checked against the same flag, so a refused
        // song must leave neither file nor row behind.
        EXPECT_EQ(ListenCache::saveBuffToCacheFiles(s, c.bytes), c.kept);
        EXPECT_EQ(QFile::exists(MXCommonTools::cacheFilePath(file)), c.kept);
        EXPECT_EQ(cachedNames().contains(file), c.kept);
    }
}

TEST_F(ListenCacheTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    // One name climbs out directly, one points into a subfolder, and one climbs out only after
    // first going down.
    for (const char* name : {"../escape", "a/b", "x/../../y"}) {
        EXPECT_FALSE(ListenCache::saveBuffToCacheFiles(song(name), "x")) << name;
    }
    EXPECT_TRUE(cachedNames().isEmpty());
    EXPECT_FALSE(QFile::exists(fileengine::GetDocumentPath() + "/escape.mp3"));
    // A null song is refused with false instead of being dereferenced.
    EXPECT_FALSE(ListenCache::saveBuffToCacheFiles(nullptr, "x"));
}
