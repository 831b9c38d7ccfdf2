/*
 * Exercises a settings store of static functions that keeps its values in several property lists
 * under the home's Documents folder, seeded from copies in the application bundle. A setter's
 * value can be read back at once, while the file may be put in place later by a writer thread; the
 * tests therefore flush before they look at or change a file themselves. resetCache() drops what
 * memory holds and so stands for a new start. The later tests put the store on a full or a hanging
 * disk and count opens, renames and inode changes to learn when a file is really parsed or
 * written.
 */
#include "settings/ConfigProtocol.h"

#include "platform/AppBundle.h"
#include "platform/Clock.h"
#include "platform/ManualClock.h"
#include "platform/ManualReachability.h"
#include "platform/PropertyList.h"
#include "settings/CipherKeys.h"
#include "HangingDisk.h"
#include "support/FedFifo.h"
#include "support/FileSizeLimit.h"
#include "support/OpenWatch.h"
#include "support/ProcessEvents.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include <sys/stat.h>

using platform::PropertyList;

namespace {

// Each test has a home of its own, but the bundle path, the network state and the source of the
// user's id are process-wide, so TearDown puts them back whether or not the test changed them. As
// a member, home outlives TearDown, and the last resetCache() still finds it.
class ConfigProtocolTest : public ::testing::Test {
protected:
    void SetUp() override { ConfigProtocol::resetCache(); }
    void TearDown() override
    {
        ConfigProtocol::resetCache();
        // A source set by a test refers to a local variable of that test and must not reach the
        // next one.
        ConfigProtocol::setLoggedInUserIdSource(nullptr);
        platform::AppBundle::setOverride(QString());
        platform::Reachability::setInstance(nullptr);
    }

    QString documentsFile(const QString& name) const { return home.file("Documents/" + name); }
    // The file as the disk holds it once the store's writes queued so far are in place.
    QVariantMap readFile(const QString& name) const
    {
        // A failed flush is reported and the read goes on, since ASSERT cannot be used in a
        // function that returns a value. Whatever is not a dictionary comes out as an empty map,
        // so a missing file shows up as missing keys.
        EXPECT_TRUE(ConfigProtocol::flushWrites(kFlushWait));
        return PropertyList::read(documentsFile(name)).toMap();
    }
    void writeFile(const QString& name, const QVariantMap& content) const
    {
        // Flushed first, for a write of the store still in the queue would land after this one and
        // replace it. A failing ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(ConfigProtocol::flushWrites(kFlushWait));
        ASSERT_TRUE(PropertyList::write(documentsFile(name), content));
    }
    void removeFile(const QString& name) const
    {
        // A write still queued would bring the file back after the removal.
        ASSERT_TRUE(ConfigProtocol::flushWrites(kFlushWait));
        QFile::remove(documentsFile(name));
    }

    // Long enough for any disk this runs on; what is left after it is put in place all the same.
    static constexpr std::chrono::seconds kFlushWait{30};
    // Gives a file a chosen number of keys. The number matters for the main file, which is served
    // from memory only from six keys on.
    static QVariantMap keys(int count)
    {
        QVariantMap map;
        for (int i = 0; i < count; ++i)
            map.insert(QStringLiteral("filler%1").arg(i), i);
        return map;
    }

    TempHome home;
};

// Wraps getters of different return types for one table. Where null or invalid is the answer that
// counts, the case asks isNull() or isValid() itself, because QString compares a null text and an
// empty one as equal.
struct DefaultCase {
    const char* name;
    std::function<QVariant()> read;
    QVariant absent;
};

// What every getter answers when nothing is stored, whatever the bundle's copies hold.
const std::vector<DefaultCase>& defaultCases()
{
    // The cases hold functions, not answers, so the same table can be read again in each
    // situation: with the bundle's copies, without them, and on a full disk.
    static const std::vector<DefaultCase> cases = {
        {"GetAutoPlayMusic", [] { return QVariant(ConfigProtocol::GetAutoPlayMusic()); }, false},
        {"isOffline", [] { return QVariant(ConfigProtocol::isOffline()); }, false},
        {"hasSleepTimerTipShown", [] { return QVariant(ConfigProtocol::hasSleepTimerTipShown()); }, false},
        {"isScanMusicDone", [] { return QVariant(ConfigProtocol::isScanMusicDone()); }, false},
        {"playHelloMubix", [] { return QVariant(ConfigProtocol::playHelloMubix()); }, true},
        {"getIsShowDirectLyric", [] { return QVariant(ConfigProtocol::getIsShowDirectLyric()); }, true},
        {"getFirstWifiOffline", [] { return QVariant(ConfigProtocol::getFirstWifiOffline()); }, true},
        {"getIsAppNewTip", [] { return QVariant(ConfigProtocol::getIsAppNewTip()); }, true},
        {"lyricLarge", [] { return QVariant(ConfigProtocol::lyricLarge()); }, true},
        {"isSaveFileWhenBuffered", [] { return QVariant(ConfigProtocol::isSaveFileWhenBuffered()); }, false},
        {"playMode", [] { return QVariant(ConfigProtocol::playMode()); }, 0},
        {"cacheRankType", [] { return QVariant(ConfigProtocol::cacheRankType()); }, 1},
        {"getOfflineQuality", [] { return QVariant(ConfigProtocol::getOfflineQuality()); }, 1},
        {"getCurMonth", [] { return QVariant(ConfigProtocol::getCurMonth()); }, 1},
        {"lyricFontSize", [] { return QVariant(ConfigProtocol::lyricFontSize()); }, 16},
        {"getMVIndex", [] { return QVariant(ConfigProtocol::getMVIndex()); }, 0},
        {"GetShakeValue", [] { return QVariant(double(ConfigProtocol::GetShakeValue())); }, 0.0},
        {"playTotalTime", [] { return QVariant(ConfigProtocol::playTotalTime()); }, 0.0},
        {"getSaveTotal", [] { return QVariant(ConfigProtocol::getSaveTotal()); }, qint64(0)},
        {"installVersion", [] { return QVariant(ConfigProtocol::installVersion()); }, "0"},
        {"lastVersion", [] { return QVariant(ConfigProtocol::lastVersion()); }, "0"},
        {"installTime", [] { return QVariant(ConfigProtocol::installTime()); }, ""},
        {"lyricFrontColor", [] { return QVariant(ConfigProtocol::lyricFrontColor()); }, "0x0da6fe"},
        {"lyricBackColor", [] { return QVariant(ConfigProtocol::lyricBackColor()); }, "0xffffff"},
        {"appVersion is null", [] { return QVariant(ConfigProtocol::appVersion().isNull()); }, true},
        {"guidStatistic", [] { return QVariant(ConfigProtocol::guidStatistic().isValid()); }, false},
        {"clientSignSalt", [] { return QVariant(ConfigProtocol::clientSignSalt()); }, "tavrin947"},
        {"carrierCountryCode is null", [] { return QVariant(ConfigProtocol::carrierCountryCode().isNull()); }, true},
        {"getIsAutoLogin", [] { return QVariant(ConfigProtocol::getIsAutoLogin()); }, false},
        {"getUserId is null", [] { return QVariant(ConfigProtocol::getUserId().isNull()); }, true},
        {"getUserGrade", [] { return QVariant(ConfigProtocol::getUserGrade().isValid()); }, false},
        {"getUserTryListenQualityIn3G", [] { return QVariant(ConfigProtocol::getUserTryListenQualityIn3G()); }, 1},
        {"getUserTryListenQualityInWIFI", [] { return QVariant(ConfigProtocol::getUserTryListenQualityInWIFI()); }, 2},
        {"usingSuccess", [] { return QVariant(ConfigProtocol::usingSuccess()); }, true},
    };
    return cases;
}

void expectDefaults(const char* situation)
{
    for (const DefaultCase& c : defaultCases())
        EXPECT_EQ(c.read(), c.absent) << situation << ": " << c.name;
}

} // namespace

TEST_F(ConfigProtocolTest, FreshInstallCopiesTheBundleFilesAndAnswersEveryDefault)
{
    // The files are not made by the reset; the first access brings them.
    EXPECT_FALSE(QFile::exists(documentsFile("MubixConfigPlist.plist")));
    expectDefaults("bundle copies");
    // No getter of the default table reads a table name, so this call is what touches the fourth
    // file checked below.
    EXPECT_EQ(ConfigProtocol::shareSongTableName(), "ShareSong");
    ASSERT_TRUE(ConfigProtocol::flushWrites(kFlushWait));
    for (const char* name :
         {"MubixConfigPlist.plist", "userMessageInfo.plist", "CrashMessage.plist", "TableName.plist"})
        EXPECT_TRUE(QFile::exists(documentsFile(name))) << name;
}

// The account file is the user's own from the moment it is copied from the bundle, before any
// setting is written to it.
TEST_F(ConfigProtocolTest, TheAccountFileIsCopiedReadableByItsOwnerOnly)
{
    EXPECT_EQ(ConfigProtocol::getUserEmail(), "");
    const QString copy = documentsFile("userMessageInfo.plist");
    QFile bundled(platform::AppBundle::resourcePath("userMessageInfo.plist"));
    ASSERT_TRUE(bundled.open(QIODevice::ReadOnly));
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    ASSERT_EQ(copied.readAll(), bundled.readAll()) << "the copy alone, nothing written yet";
    // Qt keeps the rights of each class in one hexadecimal digit, 0x0040 being the group's read
    // and 0x0004 that of others. The mask picks these two digits and leaves the owner's out.
    EXPECT_EQ(QFile::permissions(copy) & 0x0077, 0) << "neither group nor others";
}

TEST_F(ConfigProtocolTest, WithoutFilesOrBundleEveryGetterAnswersItsDefault)
{
    // An empty folder as the bundle leaves nothing to copy from, so the answers must come from the
    // code alone, and reading must not make a file.
    QTemporaryDir emptyBundle;
    platform::AppBundle::setOverride(emptyBundle.path());
    expectDefaults("no files");
    EXPECT_FALSE(QFile::exists(ConfigProtocol::GetConfigPath()));
    EXPECT_FALSE(ConfigProtocol::LoadUserCrashMessage().has_value());
    // The clean-end flag is not stored without a file or a bundle copy, and the call says so. The
    // main settings differ: there a setter makes the file anew, as a later test shows.
    EXPECT_FALSE(ConfigProtocol::setUsingSucess(false));
    EXPECT_TRUE(ConfigProtocol::shareSongTableName().isNull());
}

TEST_F(ConfigProtocolTest, ValuesPersistAcrossStartsUnderTheirStoredKeys)
{
    const QDateTime installed = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    ConfigProtocol::SetAutoPlayMusic(true);
    ConfigProtocol::setStackIndex(4);
    ConfigProtocol::SetShakeValue(1.5f);
    ConfigProtocol::setLastUpPlayTime(123.25);
    // 2 to the 40th does not fit in 32 bits, so a total cut to an int on its way to the file or
    // back would show.
    ConfigProtocol::setSaveTotal(qint64(1) << 40);
    ConfigProtocol::setPhone("13800000000");
    ConfigProtocol::setInstallDateAndUpdateDate(installed, installed.addDays(3));
    ConfigProtocol::setLocalCollectionImageDict({{"list1", "/a.png"}});
    ConfigProtocol::setHelloMubixAcitve(false);
    ConfigProtocol::setFirstSleepTimerTipHasShown();
    ConfigProtocol::setFirstWifiOffline(false);
    ConfigProtocol::setUserNameMessage("alice");
    ConfigProtocol::setUserGrade(7);
    ConfigProtocol::setUserPlayListAndSong(QVariantList{QVariantList{}, QVariantMap{}, 0});

    ConfigProtocol::resetCache(); // a new start reads the files
    EXPECT_TRUE(ConfigProtocol::GetAutoPlayMusic());
    EXPECT_EQ(ConfigProtocol::getStackIndex(), 4);
    EXPECT_FLOAT_EQ(ConfigProtocol::GetShakeValue(), 1.5f);
    EXPECT_DOUBLE_EQ(ConfigProtocol::lastUpPlayTime(), 123.25);
    EXPECT_EQ(ConfigProtocol::getSaveTotal(), qint64(1) << 40);
    EXPECT_EQ(ConfigProtocol::getPhone(), "13800000000");
    EXPECT_EQ(ConfigProtocol::installDateAndUpdateDate(), (QVariantList{installed, installed.addDays(3)}));
    EXPECT_EQ(ConfigProtocol::getLocalCollectionImageDict().value("list1"), "/a.png");
    EXPECT_FALSE(ConfigProtocol::helloMubixActive());
    EXPECT_TRUE(ConfigProtocol::hasSleepTimerTipShown());
    EXPECT_FALSE(ConfigProtocol::getFirstWifiOffline());
    EXPECT_EQ(ConfigProtocol::getUserNameMessage(), "alice");
    EXPECT_EQ(ConfigProtocol::getUserGrade(), QVariant(qint64(7)));
    EXPECT_EQ(ConfigProtocol::getUserPlayListAndSong().toList().size(), 3);

    const QVariantMap main = readFile("MubixConfigPlist.plist");
    // The keys are checked as they stand in the file, odd spelling included: a start reads what
    // earlier runs wrote, and a renamed key would lose the value stored under the old one. The
    // first check asks for the type because QVariant may compare true and 1 as equal.
    EXPECT_EQ(main.value("AotoPlayMusic").typeId(), QMetaType::Bool);
    EXPECT_EQ(main.value("firstSleepTimerTipHasShown"), QVariant(qint64(1)));
    EXPECT_EQ(main.value("firstWifiOffline"), QVariant(qint64(0)));
    EXPECT_EQ(main.value("lastPlayTime").toDouble(), 123.25);
    EXPECT_EQ(readFile("userMessageInfo.plist").value("userName"), "alice");
}

TEST_F(ConfigProtocolTest, KeysWithRulesOfTheirOwn)
{
    struct Case {
        const char* key;
        QVariant stored;
        std::function<QVariant()> read;
        QVariant expected;
    };
    // A stored value out of range is answered with the default and not moved to the nearest
    // allowed one: playMode 3 gives 0 while 2 is taken, and a font size of -4 or 0 gives 16.
    // ScanMusicDone1100 counts by being there, so even a stored false answers true, while
    // ScanMusicDone1000 is not looked at. lyricLarge and lyricBackColor answer their defaults in
    // spite of the values stored here.
    const std::vector<Case> cases = {
        {"playMode", 3, [] { return QVariant(ConfigProtocol::playMode()); }, 0},
        {"playMode", 2, [] { return QVariant(ConfigProtocol::playMode()); }, 2},
        {"lyricFontSize", -4, [] { return QVariant(ConfigProtocol::lyricFontSize()); }, 16},
        {"lyricFontSize", 0, [] { return QVariant(ConfigProtocol::lyricFontSize()); }, 16},
        {"lyricFontSize", 20, [] { return QVariant(ConfigProtocol::lyricFontSize()); }, 20},
        {"downloadSongQuality", 2, [] { return QVariant(ConfigProtocol::downloadSongQuality()); }, 0},
        {"listenSongQuality", 3, [] { return QVariant(ConfigProtocol::listenSongQuality()); }, 0},
        {"lyricLarge", false, [] { return QVariant(ConfigProtocol::lyricLarge()); }, true},
        {"lyricBackColorV2", "0x000000", [] { return QVariant(ConfigProtocol::lyricBackColor()); }, "0xffffff"},
        {"ScanMusicDone1100", false, [] { return QVariant(ConfigProtocol::isScanMusicDone()); }, true},
        {"ScanMusicDone1000", true, [] { return QVariant(ConfigProtocol::isScanMusicDone()); }, false},
        {"isSkinColorNewTip", false, [] { return QVariant(ConfigProtocol::getIsAppNewTip()); }, true},
    };
    for (const Case& c : cases) {
        ConfigProtocol::writeConfig(c.stored, c.key);
        EXPECT_EQ(c.read(), c.expected) << c.key << " = " << c.stored.toString().toStdString();
        // An invalid value removes the key, so that no case starts with what the one before it
        // stored.
        ConfigProtocol::writeConfig(QVariant(), c.key);
    }

    ConfigProtocol::setDownloadSongQuality(2);
    // The range is applied on reading only: the setter stores 2 as it is, although the table above
    // shows the getter answering 0 for it.
    EXPECT_EQ(ConfigProtocol::LoadConfigValues().value("downloadSongQuality"), QVariant(2));

    // One answer stands for five keys. The table above showed that a single false is not enough to
    // turn it; with all five false it turns.
    for (const char* key :
         {"isSkinColorNewTip", "isMusicTransferNewTip", "isSyncFileNewTip", "isUserHelpNewTip", "isListenCacheNewTip"})
        ConfigProtocol::writeConfig(false, key);
    EXPECT_FALSE(ConfigProtocol::getIsAppNewTip());
}

TEST_F(ConfigProtocolTest, NullValuesRemoveKeysAndANullGuidKeepsTheStoredOne)
{
    ConfigProtocol::setInstallTime("2026-01-01");
    // Storing a null text removes the key, and the getter is back at its default.
    ConfigProtocol::setInstallTime(QString());
    EXPECT_EQ(ConfigProtocol::installTime(), "");
    EXPECT_FALSE(ConfigProtocol::LoadConfigValues().contains("InstallTime"));

    ConfigProtocol::setGUID(QStringLiteral("guid-1"));
    // Two kinds of null: the first is an invalid variant, the second a valid one that holds a null
    // text. A check of isValid() alone would let the second through and lose the stored guid.
    ConfigProtocol::setGUID(QVariant());
    ConfigProtocol::setGUID(QString());
    EXPECT_EQ(ConfigProtocol::guidStatistic(), "guid-1");

    // A null key is dropped, not stored under an empty name.
    ConfigProtocol::writeConfig(1, QString());
    EXPECT_FALSE(ConfigProtocol::LoadConfigValues().contains(QString()));
}

TEST_F(ConfigProtocolTest, AMainFileOfFewerThanSixKeysIsReadAgainOnEveryAccess)
{
    writeFile("MubixConfigPlist.plist", keys(4));
    ConfigProtocol::setStackIndex(1); // five keys
    // Changes one value as another program would, behind the store's back. readFile() flushes
    // first, so the map taken here already has the fifth key.
    writeFile("MubixConfigPlist.plist", [&] {
        QVariantMap m = readFile("MubixConfigPlist.plist");
        m.insert("StackIndex", 9);
        return m;
    }());
    EXPECT_EQ(ConfigProtocol::getStackIndex(), 9);

    ConfigProtocol::setMVIndex(2); // six keys: from now on served from memory
    // The same change again, now with six keys in the file. The 5 goes to the disk, but the store
    // answers from memory and still says 9.
    QVariantMap changed = readFile("MubixConfigPlist.plist");
    changed.insert("StackIndex", 5);
    writeFile("MubixConfigPlist.plist", changed);
    EXPECT_EQ(ConfigProtocol::getStackIndex(), 9);
}

TEST_F(ConfigProtocolTest, ARepairingWriteKeepsTheValueItWasAskedToWrite)
{
    QFile corrupt(documentsFile("MubixConfigPlist.plist"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("<plist><dict><key>broken");
    corrupt.close();
    EXPECT_EQ(ConfigProtocol::playMode(), 0);

    // The broken file is replaced by the bundle's copy with the new value on top. The result has
    // to hold both: with the copy put in place after the value, playMode would be back at the
    // bundle's.
    ConfigProtocol::setPlayMode(2);
    EXPECT_EQ(ConfigProtocol::playMode(), 2);
    const QVariantMap repaired = readFile("MubixConfigPlist.plist");
    EXPECT_EQ(repaired.value("playMode"), QVariant(qint64(2)));
    EXPECT_EQ(repaired.value("cacheRankType"), QVariant(qint64(1))); // the bundle's copy came back
}

TEST_F(ConfigProtocolTest, ARepairWithoutABundleCopyStillStoresTheValue)
{
    // With neither a file nor a bundle copy the setter starts from an empty dictionary and makes
    // the file itself.
    QTemporaryDir emptyBundle;
    platform::AppBundle::setOverride(emptyBundle.path());
    ConfigProtocol::setSingerIndex(3);
    EXPECT_EQ(readFile("MubixConfigPlist.plist").value("SingerIndex"), QVariant(qint64(3)));
}

// What stands at a settings file's path in place of a file (a FIFO a writer holds open and
// feeds) is never opened: a read of it would wait for the rest of the bytes, on the main thread
// at the first start, for as long as the writer likes.
TEST_F(ConfigProtocolTest, NoSettingsFileIsReadFromAFifoAtItsPath)
{
    // A FIFO can be made only in a folder that exists.
    QDir().mkpath(home.file("Documents"));
    const struct {
        const char* file;
        std::function<void()> read;
    } files[] = {
        {"MubixConfigPlist.plist", [] { ConfigProtocol::LoadConfigValues(); }},
        {"userMessageInfo.plist", [] { ConfigProtocol::LoadUserMessage(); }},
        {"CrashMessage.plist", [] { ConfigProtocol::LoadUserCrashMessage(); }},
        {"config.xml", [] { ConfigProtocol::readCDNConfig(1024 * 1024); }},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        // A file still held in memory could answer without going to the path, and the check would
        // prove nothing.
        ConfigProtocol::resetCache();
        FedFifo fifo(documentsFile(f.file), "<?xml version=\"1.0\"?><plist><dict>");
        ASSERT_TRUE(fifo.made());
        // Placed once the FIFO is made, so that its making is not counted. The count is needed
        // beside the check of the wait: a read that opened the FIFO and then gave up would pass
        // the first and fail the second.
        OpenWatch watch(documentsFile(f.file));
        EXPECT_TRUE(fifo.endsWithoutIt(f.read)) << "the read waited on the FIFO";
        EXPECT_EQ(watch.opens(), 0) << "the FIFO was opened";
    }
}

TEST_F(ConfigProtocolTest, UncachedFilesAreReadAfreshAndRecreatedWhenNeeded)
{
    ConfigProtocol::setErroName("crash");
    // Both texts live in one file, so the second store has to keep the first.
    ConfigProtocol::setErrocontent("stack");
    EXPECT_EQ(ConfigProtocol::getErroName(), "crash");
    EXPECT_EQ(ConfigProtocol::getErrocontent(), "stack");

    QFile::remove(documentsFile("userMessageInfo.plist"));
    QTemporaryDir emptyBundle;
    platform::AppBundle::setOverride(emptyBundle.path());
    ConfigProtocol::setUserEmail("a@b.c");
    // Compared as a whole map: the file made anew holds the one key that was stored and nothing
    // else.
    EXPECT_EQ(readFile("userMessageInfo.plist"), (QVariantMap{{"userEmail", "a@b.c"}}));

    removeFile("ErroMessage.plist");
    // The error file behaves unlike the account file: with no file and no bundle copy the setter
    // stores nothing and makes no file, and the getter answers null.
    ConfigProtocol::setErroName("lost");
    EXPECT_FALSE(QFile::exists(documentsFile("ErroMessage.plist")));
    EXPECT_TRUE(ConfigProtocol::getErroName().isNull());
}

TEST_F(ConfigProtocolTest, CleanEndFlagBelongsToTheRunningVersion)
{
    // The key ends in a version number, and a flag of another version is not consulted: the answer
    // is the default, true. Storing the running version's flag adds a key of its own and leaves
    // the other in place, as the last check shows.
    writeFile("CrashMessage.plist", {{"UsingSucess1000", false}});
    EXPECT_TRUE(ConfigProtocol::usingSuccess());
    EXPECT_TRUE(ConfigProtocol::setUsingSucess(false));
    EXPECT_FALSE(ConfigProtocol::usingSuccess());
    EXPECT_EQ(readFile("CrashMessage.plist").value("UsingSucess1000"), false);
}

TEST_F(ConfigProtocolTest, TableNamesAreReadAndWritten)
{
    EXPECT_TRUE(ConfigProtocol::setShareSongTableName("ShareSong2"));
    EXPECT_TRUE(ConfigProtocol::setAllmusicTableName("allmusic2"));
    EXPECT_EQ(ConfigProtocol::shareSongTableName(), "ShareSong2");
    EXPECT_EQ(ConfigProtocol::allmusicSongTableName(), "allmusic2");
    // The setters changed the two entries and added none.
    EXPECT_EQ(ConfigProtocol::tableNameDict()->size(), 2);

    QTemporaryDir emptyBundle;
    platform::AppBundle::setOverride(emptyBundle.path());
    removeFile("TableName.plist");
    EXPECT_FALSE(ConfigProtocol::setShareSongTableName("x"));
}

TEST_F(ConfigProtocolTest, TryListenQualityIsKeptPerUserAndChosenByNetwork)
{
    QString user;
    // The source is asked at each access, so a change of the local variable is enough to switch
    // users. An empty id files the value under "0".
    ConfigProtocol::setLoggedInUserIdSource([&] { return user; });
    ConfigProtocol::setUserTryListenQualityInWIFI(3);
    EXPECT_EQ(readFile("userMessageInfo.plist").value("UserTryListenQualityInWIFI").toMap().value("0"),
              QVariant(qint64(3)));
    EXPECT_EQ(ConfigProtocol::getUserTryListenQualityInWIFI(), 3);

    user = "1001";
    // A user without an entry gets the default 2, not the 3 stored while nobody was logged in.
    EXPECT_EQ(ConfigProtocol::getUserTryListenQualityInWIFI(), 2);
    ConfigProtocol::setUserTryListenQualityInWIFI(4);
    ConfigProtocol::setUserTryListenQualityIn3G(0);
    EXPECT_EQ(ConfigProtocol::getUserTryListenQualityInWIFI(), 4);

    auto reach = std::make_shared<platform::ManualReachability>();
    platform::Reachability::setInstance(reach);
    reach->setWifi();
    EXPECT_EQ(ConfigProtocol::getUserTryListenQuality(), 4);
    reach->setMobile();
    EXPECT_EQ(ConfigProtocol::getUserTryListenQuality(), 0);
    // Without a network the Wi-Fi quality, 4, is the answer, not the mobile 0.
    reach->setOffline();
    EXPECT_EQ(ConfigProtocol::getUserTryListenQuality(), 4);

    ConfigProtocol::setSaveFileWhenBuffered(true);
    EXPECT_EQ(ConfigProtocol::LoadConfigValues().value("saveFileWhenBufferedWithUser").toMap(),
              (QVariantMap{{"1001", true}}));
    EXPECT_FALSE(ConfigProtocol::isSaveFileWhenBuffered());
}

// The account file is kept in memory between reads; whatever changes it on the disk is read on the
// next access: a setter, a whole new file from elsewhere, the same bytes' length rewritten in
// place, its removal.
TEST_F(ConfigProtocolTest, TheAccountFileIsReadAgainOnceItChangesOnTheDisk)
{
    const auto qualityFile = [](int quality) {
        return QVariantMap{{"UserTryListenQualityInWIFI", QVariantMap{{"0", quality}}}};
    };
    // Opened for reading and writing, the file is not cut first, and the bytes go over the old
    // ones. Inode and length stay as they were (4 and 5 are both one digit), so a store that
    // watched only these two would miss the change.
    const auto rewriteInPlace = [&](int quality) {
        const QString scratch = home.file("scratch.plist");
        ASSERT_TRUE(PropertyList::write(scratch, qualityFile(quality)));
        QFile source(scratch);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        QFile target(documentsFile("userMessageInfo.plist"));
        ASSERT_EQ(target.size(), bytes.size()) << "the same length, in the same file";
        ASSERT_TRUE(target.open(QIODevice::ReadWrite));
        ASSERT_EQ(target.write(bytes), bytes.size());
    };
    struct Step {
        const char* change;
        std::function<void()> apply;
        int expected;
    };
    const std::vector<Step> steps = {
        {"stored by a setter", [] { ConfigProtocol::setUserTryListenQualityInWIFI(3); }, 3},
        {"replaced from elsewhere", [&] { writeFile("userMessageInfo.plist", qualityFile(4)); }, 4},
        {"rewritten in place", [&] { rewriteInPlace(5); }, 5},
        {"removed", [&] { QFile::remove(documentsFile("userMessageInfo.plist")); }, 2},
        {"stored again", [] { ConfigProtocol::setUserTryListenQualityInWIFI(1); }, 1},
    };
    // Carries the expected answer from one step to the next: 2, 3, 4, 5, then 2 again once the
    // file is gone, and 1.
    int held = 2; // nothing stored yet
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        // Read before the change, so that the file is held in memory when it changes.
        EXPECT_EQ(ConfigProtocol::getUserTryListenQualityInWIFI(), held);
        step.apply();
        EXPECT_EQ(ConfigProtocol::getUserTryListenQualityInWIFI(), step.expected);
        held = step.expected;
    }
}

TEST_F(ConfigProtocolTest, PlayCountersAreWrittenOnTheMainThread)
{
    std::thread worker([] {
        ConfigProtocol::setPlayNum(5);
        ConfigProtocol::setPlayTotalTime(42.5);
    });
    worker.join();
    // The worker has ended, but its values arrive when the main thread handles its events. The one
    // stored last is waited for, and the first is then expected to be there already, so the order
    // of the two calls matters.
    ASSERT_TRUE(processEventsUntil([] { return ConfigProtocol::playTotalTime() == 42.5; }));
    EXPECT_EQ(ConfigProtocol::playNum(), 5);
}

TEST_F(ConfigProtocolTest, SynDateHoldsTheMinuteOfTheCall)
{
    // At 59 seconds a rounded time would read 05:07; the text must drop the seconds.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 59));
    auto clock = std::make_shared<platform::ManualClock>(when.toMSecsSinceEpoch());
    platform::Clock::setInstance(clock);
    std::thread worker([] { ConfigProtocol::SetSynDate(); });
    // The worker waits for the main thread to store the text.
    ASSERT_TRUE(processEventsUntil([] { return !ConfigProtocol::GetSyndate().isNull(); }));
    // Joined after the wait and not before it: the worker is blocked until this thread handles
    // events, so a join first would never return.
    worker.join();
    platform::Clock::setInstance(nullptr);
    EXPECT_EQ(ConfigProtocol::GetSyndate(), "2026-03-04 05:06");
}

TEST_F(ConfigProtocolTest, ConcurrentWritersLoseNothing)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    // One setter for each of the eight threads, so each of these keys has a single writer whose
    // last value is known. All of them read, change and save files shared with other threads; a
    // save built on an outdated copy would take a neighbour's key back to an older value.
    const std::vector<std::function<void(int)>> userSetters = {
        [](int i) { ConfigProtocol::setUserNameMessage(QString::number(i)); },
        [](int i) { ConfigProtocol::setUserEmail(QString::number(i)); },
        [](int i) { ConfigProtocol::setUserContact(QString::number(i)); },
        [](int i) { ConfigProtocol::setUserSignValue(QString::number(i)); },
        [](int i) { ConfigProtocol::setUserId(QString::number(i)); },
        [](int i) { ConfigProtocol::setUserLoginType(QString::number(i)); },
        [](int i) { ConfigProtocol::setErroName(QString::number(i)); },
        [](int i) { ConfigProtocol::setErrocontent(QString::number(i)); },
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &userSetters] {
            for (int i = 1; i <= kRounds; ++i) {
                ConfigProtocol::writeConfig(i, QStringLiteral("counter%1").arg(t));
                ConfigProtocol::LoadConfigValues();
                userSetters[t](i);
                // Four threads share each table name. Each ends with round 40, so whichever of
                // them comes last overall leaves 40, and the final value is certain in spite of
                // the race.
                if (t % 2)
                    ConfigProtocol::setShareSongTableName(QStringLiteral("s%1").arg(i));
                else
                    ConfigProtocol::setAllmusicTableName(QStringLiteral("a%1").arg(i));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    // The values are to come from the files, not from the memory the threads filled.
    ConfigProtocol::resetCache();
    const QVariantMap main = ConfigProtocol::LoadConfigValues();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(main.value(QStringLiteral("counter%1").arg(t)), QVariant(qint64(kRounds))) << t;
    const QString last = QString::number(kRounds);
    EXPECT_EQ(ConfigProtocol::getUserNameMessage(), last);
    EXPECT_EQ(ConfigProtocol::getUserEmail(), last);
    EXPECT_EQ(ConfigProtocol::getUsercontact(), last);
    EXPECT_EQ(ConfigProtocol::getUserSignValue(), last);
    EXPECT_EQ(ConfigProtocol::getUserId(), last);
    EXPECT_EQ(ConfigProtocol::getUserLoginType(), last);
    EXPECT_EQ(ConfigProtocol::getErroName(), last);
    EXPECT_EQ(ConfigProtocol::getErrocontent(), last);
    EXPECT_EQ(ConfigProtocol::shareSongTableName(), "s" + last);
    EXPECT_EQ(ConfigProtocol::allmusicSongTableName(), "a" + last);
}

TEST_F(ConfigProtocolTest, SecretsAnswerTheirBuiltInValueUntilOneIsStored)
{
    const QByteArray key("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    // The caller brings the built-in value along; it is the answer as long as nothing is stored
    // under the name.
    EXPECT_EQ(ConfigProtocol::secretBytes("desKey", key), key);
    ConfigProtocol::writeConfig(QByteArray("ABCDEFGH"), "desKey");
    EXPECT_EQ(ConfigProtocol::secretBytes("desKey", key), "ABCDEFGH");
    ConfigProtocol::writeConfig("other", "clientSignSalt");
    EXPECT_EQ(ConfigProtocol::clientSignSalt(), "other");

    EXPECT_EQ(CipherKeys::value("DesStringKey"), "90817263");
    ConfigProtocol::writeConfig(QByteArray("12345678"), "DesStringKey");
    EXPECT_EQ(CipherKeys::value("DesStringKey"), "12345678");
    // CipherKeys answers for the names it knows. A value stored under another name does not make
    // that name known.
    ConfigProtocol::writeConfig(QByteArray("secret"), "NoSuchKey");
    EXPECT_TRUE(CipherKeys::value("NoSuchKey").isEmpty());
}

TEST_F(ConfigProtocolTest, ARefusedSettingsFileIsKeptAsideAndTheDefaultsAnswer)
{
    QDir().mkpath(home.file("Documents"));
    // Every bracket is closed, so this is not a cut file: it is the nesting, 40000 deep, that the
    // reader refuses.
    const QByteArray deep =
        "<plist>" + QByteArray("<array>").repeated(40000) + QByteArray("</array>").repeated(40000) + "</plist>";
    {
        QFile file(ConfigProtocol::GetConfigPath());
        ASSERT_TRUE(ConfigProtocol::flushWrites(kFlushWait)); // the bundle's copy is in place
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(deep);
    }
    EXPECT_EQ(ConfigProtocol::playMode(), 0);
    ConfigProtocol::setPlayMode(2);
    ConfigProtocol::resetCache();
    EXPECT_EQ(ConfigProtocol::playMode(), 2);
    const QStringList aside = QDir(home.file("Documents")).entryList({"MubixConfigPlist.plist.refused-*"}, QDir::Files);
    // The read and the save both met the refused file, yet it was set aside once, with its bytes
    // unchanged.
    ASSERT_EQ(aside.size(), 1);
    QFile kept(home.file("Documents/" + aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), deep);
}

namespace {

// A remembered queue of the given number of songs, a few hundred bytes each once stored.
QVariant rememberedQueue(int songs)
{
    // The same count gives an equal queue at each call, so tests store one and compare with a
    // second; 30 and 31 songs give different ones. The file sizes and the names keep the songs
    // apart.
    QVariantList list;
    for (int i = 0; i < songs; ++i)
        list << QVariantMap{{"songName", QStringLiteral("歌曲 %1").arg(i)},
                            {"singerName", QStringLiteral("歌手 %1").arg(i)},
                            {"fileHash", QString(32, QLatin1Char('a' + i % 6))},
                            {"songURL", QStringLiteral("http://example.invalid/song/%1.mp3").arg(i)},
                            {"fileSize", 4000000 + i}};
    // The number 3, the song at that index, and the whole list. With three songs or fewer value(3)
    // finds none and puts an invalid value in its place.
    return QVariantList{3, list.value(3), list};
}

// Every settings file in the folder parses; none was refused.
void expectEverySettingsFileParses(const QString& folder)
{
    const QDir dir(folder);
    // A refused file has been renamed and would no longer match *.plist below, so it is looked for
    // by its new name first.
    EXPECT_TRUE(dir.entryList({"*.refused-*"}, QDir::Files).isEmpty()) << dir.entryList().join(' ').toStdString();
    for (const QString& name : dir.entryList({"*.plist"}, QDir::Files)) {
        QString error;
        // A file cut short or left empty gives no dictionary, which the type shows even where no
        // error text was set.
        EXPECT_EQ(PropertyList::read(dir.filePath(name), &error).typeId(), QMetaType::QVariantMap)
            << name.toStdString() << ": " << error.toStdString();
    }
}

} // namespace

// With the disk full, saves fail and leave every file as it was: the remembered queue and the
// login flags are still there at the next start.
TEST_F(ConfigProtocolTest, AFullDiskLeavesEverySettingsFileWholeAndParsing)
{
    ConfigProtocol::setUserPlayListAndSong(rememberedQueue(30));
    ConfigProtocol::setUserEmail("before@full.disk");
    ConfigProtocol::setErroName("before");
    ConfigProtocol::setUsingSucess(true);
    ASSERT_TRUE(ConfigProtocol::flushWrites(kFlushWait));
    const QFileInfo queueFile(documentsFile("userMessageInfo.plist"));
    // The limit below must be smaller than the account file. Otherwise the saves that follow could
    // succeed, and the test would not reach the case it is about.
    ASSERT_GT(queueFile.size(), 8192);
    const QVariant queue = ConfigProtocol::getUserPlayListAndSong();
    {
        // The limit ends with the block, so the checks after it run with room on the disk again.
        FileSizeLimit fullDisk(8192);
        ConfigProtocol::setUserPlayListAndSong(rememberedQueue(50));
        ConfigProtocol::setUserEmail("after@full.disk");
        // This text alone is longer than the limit of 8192 bytes.
        ConfigProtocol::setErroName(QString(9000, QLatin1Char('e')));
        ConfigProtocol::setUsingSucess(false);
        // 300 values of 40 characters make 12000, so the main file starts below the limit and
        // meets it somewhere in the loop. The saves before that point may succeed; those after it
        // must leave the last whole file standing.
        for (int i = 0; i < 300; ++i)
            ConfigProtocol::writeConfig(QString(40, QLatin1Char('v')), QStringLiteral("filler%1").arg(i));
        // The account file is written on the writer's thread: while the disk is still full.
        ConfigProtocol::flushWrites(kFlushWait);
    }
    ConfigProtocol::resetCache();
    expectEverySettingsFileParses(home.file("Documents"));
    EXPECT_EQ(ConfigProtocol::getUserPlayListAndSong(), queue);
    EXPECT_EQ(ConfigProtocol::getUserEmail(), "before@full.disk");
    EXPECT_EQ(ConfigProtocol::getErroName(), "before");
}

// A save that fails says so and leaves the store as the file is: the value is neither read for the
// rest of the run nor written with the next key's save.
TEST_F(ConfigProtocolTest, AFailedSaveIsNeitherReadNorWrittenLater)
{
    ASSERT_TRUE(ConfigProtocol::writeConfig(QStringLiteral("before"), QStringLiteral("switch")));
    {
        // No property list fits in 16 bytes, so each save in this block fails, the one that
        // changes a key and the one that adds one.
        FileSizeLimit fullDisk(16);
        EXPECT_FALSE(ConfigProtocol::writeConfig(QStringLiteral("after"), QStringLiteral("switch")));
        EXPECT_FALSE(ConfigProtocol::writeConfig(QStringLiteral("new"), QStringLiteral("added")));
    }
    EXPECT_EQ(ConfigProtocol::LoadConfigValues().value(QStringLiteral("switch")), QStringLiteral("before"));
    EXPECT_FALSE(ConfigProtocol::LoadConfigValues().contains(QStringLiteral("added")));
    // A save writes the whole dictionary. If a refused value were still held in memory, this one
    // would carry it to the disk, where the reads after the reset would find it.
    EXPECT_TRUE(ConfigProtocol::writeConfig(QStringLiteral("x"), QStringLiteral("other")));
    ConfigProtocol::resetCache();
    const QVariantMap stored = ConfigProtocol::LoadConfigValues();
    EXPECT_EQ(stored.value(QStringLiteral("switch")), QStringLiteral("before"));
    EXPECT_FALSE(stored.contains(QStringLiteral("added")));
    EXPECT_EQ(stored.value(QStringLiteral("other")), QStringLiteral("x"));
}

// Values stored together take one write of the file: all of them are kept, or on a full disk none.
TEST_F(ConfigProtocolTest, ValuesStoredTogetherAreAllKeptOrNone)
{
    ASSERT_TRUE(ConfigProtocol::writeConfig(1, QStringLiteral("a")));
    ASSERT_TRUE(ConfigProtocol::writeConfig(QStringLiteral("x"), QStringLiteral("c")));
    // One value changed, one added and one removed (the invalid one), so a save done by halves
    // would show in at least one of the three.
    const QVariantMap together{{QStringLiteral("a"), 2}, {QStringLiteral("b"), 3}, {QStringLiteral("c"), QVariant()}};
    {
        FileSizeLimit fullDisk(16);
        EXPECT_FALSE(ConfigProtocol::writeConfigValues(together));
    }
    const auto expectStored = [](const char* when, const QVariantMap& values) {
        SCOPED_TRACE(when);
        const QVariantMap stored = ConfigProtocol::LoadConfigValues();
        // Compared as text, which makes an int equal to the 64-bit integer read back, and an
        // absent key equal to the empty text that stands for it in the expected map. That hides
        // whether a key is there at all, so c is asked for separately.
        for (auto it = values.begin(); it != values.end(); ++it)
            EXPECT_EQ(stored.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
        EXPECT_EQ(stored.contains(QStringLiteral("c")), values.contains(QStringLiteral("c")));
    };
    const QVariantMap before{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QString()}, {QStringLiteral("c"), "x"}};
    expectStored("refused, in memory", before);
    ConfigProtocol::resetCache();
    expectStored("refused, on disk", before);
    EXPECT_TRUE(ConfigProtocol::writeConfigValues(together));
    const QVariantMap after{{QStringLiteral("a"), 2}, {QStringLiteral("b"), 3}};
    expectStored("written, in memory", after);
    ConfigProtocol::resetCache();
    expectStored("written, on disk", after);
}

// The remembered queue is stored again and again (each change, the background, the quit): a
// queue the file already holds as it was last stored is not written again, and one the file may
// no longer hold is.
TEST_F(ConfigProtocolTest, AQueueTheFileHoldsAlreadyIsNotWrittenAgain)
{
    const QString path = documentsFile("userMessageInfo.plist");
    // Flushed first, as a write still queued has not changed the file yet. A missing file gives 0,
    // which differs from the number of the file written next.
    const auto inode = [&] {
        EXPECT_TRUE(ConfigProtocol::flushWrites(kFlushWait));
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qulonglong(st.st_ino) : 0;
    };
    // Each case stores 30 songs, lets something happen, and stores a queue again. between must
    // leave the store unable to trust its memory wherever writtenAgain is true.
    struct Case {
        const char* name;
        std::function<void()> between;
        int songsStoredNext;
        std::optional<bool> writtenAgain; // none: either is right
    };
    const std::vector<Case> cases = {
        {"the same queue", [] {}, 30, false},
        {"a longer queue", [] {}, 31, true},
        {"the file removed", [&] { removeFile("userMessageInfo.plist"); }, 30, true},
        {"the file replaced without the queue", [&] { writeFile("userMessageInfo.plist", {{"userName", "bob"}}); }, 30, true},
        {"another key stored", [] { ConfigProtocol::setUserEmail("a@b.c"); }, 30, std::nullopt},
        {"the last save failed", [] {
             // The flush stays inside the limit, so the writer meets the full disk. The same 40
             // songs are then stored again and must be written: a queue counts as held by the file
             // only once its save has succeeded.
             FileSizeLimit fullDisk(8192);
             ConfigProtocol::setUserPlayListAndSong(rememberedQueue(40));
             ConfigProtocol::flushWrites(kFlushWait);
         }, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigProtocol::setUserPlayListAndSong(rememberedQueue(30));
        c.between();
        // Taken after the step between, so that a write made there is not counted as the one under
        // test.
        const qulonglong before = inode();
        ConfigProtocol::setUserPlayListAndSong(rememberedQueue(c.songsStoredNext));
        EXPECT_EQ(readFile("userMessageInfo.plist").value("userPlayList"), rememberedQueue(c.songsStoredNext));
        // Every write replaces the file, so a file not written keeps its inode.
        if (c.writtenAgain) {
            EXPECT_EQ(inode() != before, *c.writtenAgain);
        }
    }
}

// The screens set and clear their remembered sub-tabs as they are built: a value the file answers
// already, an absent key's 0 included, is not written again, and any other value is.
TEST_F(ConfigProtocolTest, ASubTabTheFileAnswersAlreadyIsNotWrittenAgain)
{
    const QString path = documentsFile("MubixConfigPlist.plist");
    const auto inode = [&] {
        EXPECT_TRUE(ConfigProtocol::flushWrites(kFlushWait));
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qulonglong(st.st_ino) : 0;
    };
    const ConfigProtocol::SubTabIndexes all{.localMusic = true, .singer = true, .radio = true, .mv = true};
    // A read first, so that bringing the bundle's copy in place does not count as a write below.
    ASSERT_EQ(ConfigProtocol::getSingerIndex(), 0);
    qulonglong before = inode();
    ConfigProtocol::clearSubTabIndexes(all);
    ConfigProtocol::setLocalMusicIndex(0);
    ConfigProtocol::setMVIndex(0);
    EXPECT_EQ(inode(), before) << "an absent sub-tab reads 0 without a write";

    // The file answers 0, so 3 is written; the same 3 again is not. Clearing then has one index to
    // change, the singer's, which is enough for a write although the others already read 0.
    ConfigProtocol::setSingerIndex(3);
    EXPECT_NE(inode(), before);
    before = inode();
    ConfigProtocol::setSingerIndex(3);
    EXPECT_EQ(inode(), before);
    ConfigProtocol::clearSubTabIndexes(all);
    EXPECT_NE(inode(), before);
    ConfigProtocol::resetCache();
    EXPECT_EQ(ConfigProtocol::getSingerIndex(), 0);
}

// A first start on a full disk makes no cut or empty copies of the bundle's files: the store
// answers its defaults and makes the files once there is room.
TEST_F(ConfigProtocolTest, AFirstStartOnAFullDiskLeavesNoCutSettingsFiles)
{
    {
        // Each file is asked for while there is no room: the main one through the defaults, the
        // others by the calls below.
        FileSizeLimit fullDisk(100);
        expectDefaults("full disk");
        ConfigProtocol::LoadUserMessage();
        ConfigProtocol::usingSuccess();
        ConfigProtocol::getErroName();
        ConfigProtocol::shareSongTableName();
    }
    expectEverySettingsFileParses(home.file("Documents"));
    ConfigProtocol::resetCache();
    expectDefaults("room again");
    // The table name has no built-in default, being null without a bundle copy. Answering
    // ShareSong therefore shows that the copy could be made this time.
    EXPECT_EQ(ConfigProtocol::shareSongTableName(), "ShareSong");
    expectEverySettingsFileParses(home.file("Documents"));
}

// A refused file is set aside after its read; a save made meanwhile by another thread is never
// set aside with it, and the refused file is kept whole.
TEST_F(ConfigProtocolTest, ASaveRacingARefusalIsNeverSetAsideWithTheRefusedFile)
{
    // Deep nesting after a long run of blanks: refused, and slow enough to read that a save can
    // fall between the read and the setting aside.
    const QByteArray refused = "<plist>" + QByteArray(2 * 1024 * 1024, ' ') + QByteArray("<array>").repeated(50000)
        + QByteArray("</array>").repeated(50000) + "</plist>";
    const QString path = documentsFile("userMessageInfo.plist");
    // Whether the save falls between a read and its setting aside is a matter of timing, so the
    // race is run forty times.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        {
            ASSERT_TRUE(ConfigProtocol::flushWrites(kFlushWait));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(refused);
        }
        const QString email = QStringLiteral("round%1@mail").arg(round);
        std::vector<std::thread> threads;
        // Three readers can each find the file refused while the fourth thread saves a good one to
        // the same path. Whoever sets the file aside must make sure that it is still the one it
        // read, or the new email goes with it.
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([] { ConfigProtocol::LoadUserMessage(); });
        threads.emplace_back([email] { ConfigProtocol::setUserEmail(email); });
        for (auto& thread : threads)
            thread.join();
        ASSERT_EQ(ConfigProtocol::getUserEmail(), email);
        const QDir dir(home.file("Documents"));
        const QStringList aside = dir.entryList({"userMessageInfo.plist.refused-*"}, QDir::Files);
        ASSERT_FALSE(aside.isEmpty());
        for (const QString& name : aside) {
            QFile kept(dir.filePath(name));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            // The refused file has more than two million bytes and a saved one far fewer, so the
            // size is enough to tell which of them was moved.
            ASSERT_EQ(kept.size(), refused.size()) << "a saved file was set aside: " << name.toStdString();
            kept.close();
            // Removed, so that the next round finds only its own.
            QFile::remove(dir.filePath(name));
        }
    }
}

namespace {

// Whether two values are the same down to what a reader of them could tell apart: the type of
// every value, a null text from an empty one, a date's zone, a real's bits.
bool sameDownToTheTypes(const QVariant& a, const QVariant& b, QString& where)
{
    // where is the path to the first difference, such as /userPlayList/2/0 followed by what
    // differs. Each step down works on a copy of it and hands the copy back only on a mismatch, so
    // items that match leave no trace in the message.
    if (a.typeId() != b.typeId()) {
        where += QStringLiteral(": type %1 against %2").arg(a.typeName(), b.typeName());
        return false;
    }
    switch (a.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        // A QVariantMap keeps its keys sorted, so the two lists can be compared directly.
        if (x.keys() != y.keys()) {
            where += ": keys " + x.keys().join(',') + " against " + y.keys().join(',');
            return false;
        }
        for (auto it = x.begin(); it != x.end(); ++it) {
            QString at = where + '/' + it.key();
            if (!sameDownToTheTypes(it.value(), y.value(it.key()), at))
                return where = at, false;
        }
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return where += QStringLiteral(": %1 items against %2").arg(x.size()).arg(y.size()), false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            QString at = where + '/' + QString::number(i);
            if (!sameDownToTheTypes(x[i], y[i], at))
                return where = at, false;
        }
        return true;
    }
    // QString's own comparison takes a null text and an empty one for equal. What passes here goes
    // on to the comparison of the contents below.
    case QMetaType::QString:
        if (a.toString().isNull() != b.toString().isNull())
            return where += ": a null text against an empty one", false;
        break;
    // Two dates are equal when they name the same moment, whatever their zones, so the zone has to
    // be asked for as well.
    case QMetaType::QDateTime:
        if (a.toDateTime().timeSpec() != b.toDateTime().timeSpec())
            return where += ": another zone", false;
        break;
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        // By bytes, because the comparison of doubles fails both ways here: 0.0 equals -0.0,
        // though a reader can tell them apart, and not-a-number does not equal itself.
        if (std::memcmp(&x, &y, sizeof x) != 0)
            return where += QStringLiteral(": %1 against %2").arg(x).arg(y), false;
        return true;
    }
    default: break;
    }
    if (a != b)
        return where += ": " + a.toString() + " against " + b.toString(), false;
    return true;
}

} // namespace

// What a read gives after this process's own write is what a read of the file gives, each value
// as the reader builds it (an int comes back a 64-bit integer, a date in UTC), and the file is
// not parsed for it; where the writer cannot tell what the reader would make of its text, the
// file is read.
TEST_F(ConfigProtocolTest, AReadAfterAWriteGivesWhatTheFileGives)
{
    // In local time and 123 ms past a whole second, so that a value kept from the write shows any
    // difference from the file in zone or fraction.
    const QDateTime localDate = QDateTime::fromMSecsSinceEpoch(1700000000123LL, Qt::LocalTime);
    struct Case {
        const char* name;
        QVariant value;
        bool kept; // what is read back is kept from the write, no parse
    };
    // The values marked true are those the store can turn into the reader's result on its own. The
    // 64-bit integer is one beyond 2 to the 53rd, where a double would no longer hold it exactly.
    // The last four are marked false, and for them the file may be opened.
    const std::vector<Case> cases = {
        {"a text", QStringLiteral("歌曲 <&> \"x\" 🎵"), true},
        {"an empty text", QString(""), true},
        {"a null text", QString(), true},
        {"carriage returns", QStringLiteral("a\r\nb\r"), true},
        {"only white space", QStringLiteral(" \n\t "), true},
        {"markup characters", QStringLiteral("]]> &amp; <!-- -->"), true},
        {"a 32-bit integer", 7, true},
        {"an unsigned integer", 7u, true},
        {"a 64-bit integer", qint64(-9007199254740993LL), true},
        {"a short", QVariant::fromValue(short(-3)), true},
        {"a boolean", true, true},
        {"a double", 0.1, true},
        {"a negative zero", -0.0, true},
        {"infinity", -qInf(), true},
        {"not a number", qQNaN(), true},
        {"a float", 0.1f, true},
        {"a date in local time", localDate, true},
        {"a date in UTC", localDate.toUTC(), true},
        {"a date of another offset", localDate.toOffsetFromUtc(5 * 3600), true},
        {"bytes", QByteArray("\x00\x01\xff", 3), true},
        {"a list of texts", QStringList{"a", ""}, true},
        {"a hash", QVariantHash{{"n", 1}, {"t", "x"}}, true},
        {"nested", QVariantList{QVariantMap{{"n", 1}, {"l", QVariantList{2.5, false}}}, QVariant(), "s"}, true},
        {"a queue", rememberedQueue(20), true},
        {"an integer past 64 bits", QVariant::fromValue(std::numeric_limits<quint64>::max()), false},
        {"an invalid date", QDateTime(), false},
        {"a control character", QStringLiteral("a\x01"), false},
        {"half a surrogate pair", QString(QChar(0xD800)), false},
    };
    const QString folder = home.file("Documents");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored and read before the watch is set: the account file is then in memory, and an open
        // seen later comes from storing or reading the case's value.
        ConfigProtocol::setUserEmail("kept@before.write");
        EXPECT_EQ(ConfigProtocol::getUserEmail(), "kept@before.write");
        OpenWatch reads(folder, IN_OPEN, "userMessageInfo.plist");
        ASSERT_TRUE(reads.watching());
        ConfigProtocol::setUserLoginType(c.value);
        const QVariantMap held = ConfigProtocol::LoadUserMessage();
        if (c.kept) {
            // Checked for the kept values alone. For the others an open is allowed, and what
            // counts is that the answer matches the file.
            EXPECT_EQ(reads.opens(), 0);
        }
        ASSERT_TRUE(ConfigProtocol::flushWrites(kFlushWait));
        const QVariant onDisk = PropertyList::read(documentsFile("userMessageInfo.plist"));
        QString where = "the account file";
        // If the file cannot be read back, the store is expected to hold an empty map.
        EXPECT_TRUE(sameDownToTheTypes(held, onDisk.isValid() ? onDisk : QVariant(QVariantMap()), where))
            << where.toStdString();
        // The file and what was set aside go, so that a value the reader refuses does not touch
        // the next case.
        QFile::remove(documentsFile("userMessageInfo.plist"));
        for (const QString& aside : QDir(folder).entryList({"userMessageInfo.plist.refused-*"}))
            QFile::remove(folder + '/' + aside);
    }
}

// A text holding characters an XML file cannot hold (a song title of the remembered queue may
// come with them) is kept without them, and the account file's other values stay readable.
TEST_F(ConfigProtocolTest, ATextWithCharactersXmlCannotHoldLeavesTheAccountFileReadable)
{
    // The literals are split after \x01 because the letter b is a hexadecimal digit and would be
    // read as part of the escape. U+1F600 is a pair of UTF-16 units: the whole pair must stay,
    // while either half alone is dropped.
    const struct {
        const char* name;
        QString text;
        QString kept;
    } cases[] = {
        {"control characters", QStringLiteral("a\x01" "b\x1f"), QStringLiteral("ab")},
        {"half a surrogate pair", QStringLiteral("c") + QChar(0xD800) + QStringLiteral("d"), QStringLiteral("cd")},
        {"a lone low surrogate and U+FFFF", QString(QChar(0xDC00)) + QChar(0xFFFF) + QStringLiteral("e"),
         QStringLiteral("e")},
        {"a whole pair, tab and line feed", QStringLiteral("\U0001F600\t\n"), QStringLiteral("\U0001F600\t\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigProtocol::setUserEmail("kept@before.write");
        ConfigProtocol::setUserLoginType(c.text);
        // Stored after the text, as the email was stored before it. A text that made the file
        // unreadable would lose both neighbours, and a setter that gave up would lose this one.
        ConfigProtocol::setUserId("42");
        const QVariantMap onDisk = readFile("userMessageInfo.plist");
        EXPECT_EQ(onDisk.value("userEmail").toString(), "kept@before.write");
        EXPECT_EQ(ConfigProtocol::getUserEmail(), "kept@before.write");
        EXPECT_EQ(ConfigProtocol::getUserId(), "42");
        EXPECT_EQ(ConfigProtocol::getUserLoginType().toString(), c.kept);
    }
}

// The account file, megabytes with a long remembered queue, is parsed only when it changed
// from outside this process's own writes.
TEST_F(ConfigProtocolTest, TheAccountFileIsParsedOnlyWhenChangedElsewhere)
{
    const QString path = documentsFile("userMessageInfo.plist");
    struct Step {
        const char* name;
        std::function<void()> apply;
        int parses; // over the step and ten reads after it
    };
    const std::vector<Step> steps = {
        {"the queue stored", [] { ConfigProtocol::setUserPlayListAndSong(rememberedQueue(200)); }, 0},
        {"another queue stored", [] { ConfigProtocol::setUserPlayListAndSong(rememberedQueue(201)); }, 0},
        {"a value changed in place", [] { ConfigProtocol::setUserTryListenQualityInWIFI(3); }, 0},
        {"the user's id stored", [] { ConfigProtocol::setUserId("42"); }, 0},
        {"replaced from elsewhere", [&] { writeFile("userMessageInfo.plist", {{"userId", "7"}}); }, 1},
        {"stored after that", [] { ConfigProtocol::setUserEmail("a@b.c"); }, 0},
        {"removed", [&] { QFile::remove(path); }, 1},
    };
    // Brings the file into memory before the watch starts, so the first step is not charged for
    // the first load.
    ConfigProtocol::getUserId();
    OpenWatch reads(home.file("Documents"), IN_OPEN, "userMessageInfo.plist");
    ASSERT_TRUE(reads.watching());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply();
        const QVariantMap onDisk = readFile("userMessageInfo.plist");
        reads.opens(); // the test's own read
        // Ten reads tell one parse after a change from a parse at each read.
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(ConfigProtocol::LoadUserMessage(), onDisk);
            EXPECT_EQ(ConfigProtocol::getUserId(), onDisk.value("userId").toString());
        }
        EXPECT_EQ(reads.opens(), step.parses);
    }
}

// The account file also holds the remembered queue, megabytes for a long one: the settings a
// log-in stores one after another read back at once and reach the file together, in one write,
// and none of them waits for the file to be made. Held here behind a sync of the main settings.
TEST_F(ConfigProtocolTest, TheSettingsOfALogInReachTheAccountFileInOneWrite)
{
    ConfigProtocol::setUserPlayListAndSong(rememberedQueue(2000));
    ASSERT_TRUE(ConfigProtocol::flushWrites(kFlushWait));
    // A finished write ends in a rename to the account file's name. With this mask opens() counts
    // those renames, and so the writes.
    OpenWatch renames(home.file("Documents"), IN_MOVED_TO, "userMessageInfo.plist");
    ASSERT_TRUE(renames.watching());
    {
        HangingDisk disk;
        // Goes first to occupy the writer: while it waits for the disk, the account settings after
        // it can only gather, which is what lets them reach the file together.
        ConfigProtocol::setStackIndex(7); // the writer waits for the disk with the main settings
        ConfigProtocol::setUserNameMessage("demo");
        ConfigProtocol::setIsSavePassWord(true);
        ConfigProtocol::setIsAutoLogin(true);
        ConfigProtocol::setUserId("42");
        ConfigProtocol::setUserEmail("demo@mail");
        ConfigProtocol::setUserGrade(3);
        ConfigProtocol::setUserSignValue(QString());
        EXPECT_EQ(renames.opens(), 0) << "a setting waited for the account file to be written";
        EXPECT_EQ(ConfigProtocol::getUserId(), "42");
        EXPECT_TRUE(ConfigProtocol::getIsAutoLogin());
        // The thread that stores the settings has made no sync itself; that is left to the writer.
        EXPECT_EQ(disk.syncsOfTheMakingThread(), 0);
    }
    const QVariantMap onDisk = readFile("userMessageInfo.plist");
    // Asked after readFile() has flushed, when no rename can still be on its way. The queue stored
    // earlier had its own write before the watch began.
    EXPECT_EQ(renames.opens(), 1);
    EXPECT_EQ(onDisk.value("userName"), "demo");
    EXPECT_EQ(onDisk.value("userEmail"), "demo@mail");
    EXPECT_EQ(onDisk.value("userGrade").toInt(), 3);
    EXPECT_EQ(onDisk.value("userIsAutoLogin"), true);
    EXPECT_EQ(onDisk.value("userPlayList"), rememberedQueue(2000));
}

// On a disk that stops answering, the thread that stores a setting (the window's) never waits for
// it: each value reads back at once, also from the files read afresh on every access, and reaches
// its file, latest value last, once the disk answers again.
TEST_F(ConfigProtocolTest, SettingsStoredWhileTheDiskHangsReadBackAtOnceAndReachTheirFiles)
{
    ConfigProtocol::setErroName("before");
    ConfigProtocol::setUsingSucess(true);
    const QVariantMap fewKeys = keys(3); // below six keys the main file is read on every access
    // writeFile() flushes the two settings above, so nothing is waiting when the disk stops.
    writeFile("MubixConfigPlist.plist", fewKeys);
    {
        HangingDisk disk;
        for (int index = 1; index <= 3; ++index) // the later ones come while the first waits for the disk
            ConfigProtocol::setStackIndex(index);
        ConfigProtocol::setLyricWinMode(1);
        ConfigProtocol::setErroName("during");
        EXPECT_TRUE(ConfigProtocol::setUsingSucess(false));
        EXPECT_TRUE(ConfigProtocol::setShareSongTableName("ShareSong3"));

        // The main file now has its three fillers and two new keys, five in all, and is therefore
        // read at each access. The disk still holds the old file, so 3 has to come from the value
        // waiting to be written.
        EXPECT_EQ(ConfigProtocol::getStackIndex(), 3);
        EXPECT_EQ(ConfigProtocol::lyricWinMode(), 1);
        EXPECT_EQ(ConfigProtocol::getErroName(), "during");
        EXPECT_FALSE(ConfigProtocol::usingSuccess());
        EXPECT_EQ(ConfigProtocol::shareSongTableName(), "ShareSong3");
        EXPECT_EQ(disk.syncsOfTheMakingThread(), 0);
    }
    const QVariantMap config = readFile("MubixConfigPlist.plist");
    EXPECT_EQ(config.value("StackIndex"), QVariant(qint64(3)));
    EXPECT_EQ(config.value("lyricWinMode"), QVariant(qint64(1)));
    // A filler from the old file: the waiting write was built on what the file held and did not
    // start from nothing.
    EXPECT_EQ(config.value("filler2"), QVariant(qint64(2)));
    EXPECT_EQ(readFile("ErroMessage.plist").value("ErroName"), "during");
    EXPECT_FALSE(ConfigProtocol::usingSuccess()); // read afresh from the file, now in place
    EXPECT_EQ(readFile("TableName.plist").value("sharesongTable"), "ShareSong3");
    // The pattern matches names that go on after .plist, which the settings files themselves do
    // not; hidden files are included.
    EXPECT_TRUE(QDir(home.file("Documents")).entryList({"*.plist.*"}, QDir::Files | QDir::Hidden).isEmpty())
        << "a staged copy was left behind";
}

// The quit waits for a disk that does not answer only so long, and the settings stored before it
// are in their files all the same (renamed into place without the sync): a next start reads them.
TEST_F(ConfigProtocolTest, AQuitWhileTheDiskHangsEndsAndKeepsEverySetting)
{
    ConfigProtocol::setStackIndex(1);
    {
        HangingDisk disk;
        ConfigProtocol::setStackIndex(2);
        ConfigProtocol::setErroName("at the quit");
        // The sync cannot end while the disk hangs, so the wait runs out after 100 ms and the
        // answer is false. That tells of the missing sync, not of lost values: the reads below
        // find both in their files.
        EXPECT_FALSE(ConfigProtocol::finishWrites(std::chrono::milliseconds(100)));
        // Read directly and not through readFile(), whose flush would wait for the disk that
        // hangs.
        EXPECT_EQ(PropertyList::read(documentsFile("MubixConfigPlist.plist")).toMap().value("StackIndex"),
                  QVariant(qint64(2)));
        EXPECT_EQ(PropertyList::read(documentsFile("ErroMessage.plist")).toMap().value("ErroName"), "at the quit");
    }
    // A later run in the same process writes as before.
    ConfigProtocol::setStackIndex(3);
    // Only the file can answer after this, so the 3 shows that the store still writes after its
    // writes were once finished.
    ConfigProtocol::resetCache();
    EXPECT_EQ(ConfigProtocol::getStackIndex(), 3);
    EXPECT_EQ(readFile("MubixConfigPlist.plist").value("StackIndex"), QVariant(qint64(3)));
}
