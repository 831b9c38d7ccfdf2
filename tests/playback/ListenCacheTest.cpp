#include "playback/ListenCache.h"
#include "foundation/MXCommonTools.h"
#include "foundation/fileengine.h"
#include "library/CacheDBManager.h"
#include "library/LibraryDb.h"
#include "platform/ManualClock.h"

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
    void TearDown() override { platform::Clock::setInstance(nullptr); }

    static SongInfoPtr song(const QString& name)
    {
        auto s = std::make_shared<SongInfo>();
        s->setFileName(name);
        s->setStoreType(1);
        s->setDownloadFileType(SongInfo::KindMp3);
        return s;
    }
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
        clock->advance(1000);
        ASSERT_TRUE(ListenCache::saveBuffToCacheFiles(song(QStringLiteral("s%1").arg(i)), "bytes"));
    }
    const QStringList names = cachedNames();
    EXPECT_EQ(names.size(), 30);
    EXPECT_EQ(names.first(), "s30.mp3");
    EXPECT_FALSE(names.contains("s0.mp3"));
    EXPECT_FALSE(QFile::exists(MXCommonTools::cacheFilePath("s0.mp3")));
    EXPECT_TRUE(QFile::exists(MXCommonTools::cacheFilePath("s1.mp3")));
    EXPECT_EQ(QDir(MXCommonTools::cacheFileDir()).entryList(QDir::Files).size(), 30);

    // Caching a song again refreshes its time and keeps its first file; nothing is trimmed.
    clock->advance(1000);
    ASSERT_TRUE(ListenCache::saveBuffToCacheFiles(song("s1"), "other bytes"));
    EXPECT_EQ(cachedNames().first(), "s1.mp3");
    EXPECT_EQ(cachedNames().size(), 30);
    QFile f(MXCommonTools::cacheFilePath("s1.mp3"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "bytes");
}

TEST_F(ListenCacheTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    for (const char* name : {"../escape", "a/b", "x/../../y"}) {
        EXPECT_FALSE(ListenCache::saveBuffToCacheFiles(song(name), "x")) << name;
    }
    EXPECT_TRUE(cachedNames().isEmpty());
    EXPECT_FALSE(QFile::exists(fileengine::GetDocumentPath() + "/escape.mp3"));
    EXPECT_FALSE(ListenCache::saveBuffToCacheFiles(nullptr, "x"));
}
