/*
 * Runs the fileengine functions, the backup exclusion of MXCommonTools and the Analysis record
 * against real files in a temporary home. Before each fixture test the system version is set to
 * 6.1 and InitPath creates the folders; afterwards the global skin source and device are reset, so
 * that tests do not affect each other. Many results are checked on the disk through the helpers
 * below rather than through the engine's own readers, so matching mistakes in writing and reading
 * cannot cancel out.
 */
#include "foundation/fileengine.h"
#include "foundation/Analysis.h"
#include "foundation/MXCommonTools.h"
#include "platform/DeviceInfo.h"
#include "platform/PropertyList.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"
#include "support/OpenWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns null when the attribute is missing, and also when its value exceeds 16 bytes, since
// getxattr then fails. The values expected here, a single byte 1 and the text false, fit.
QByteArray attribute(const QString& path, const char* name)
{
    char value[16] = {};
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    // Attribute values carry no terminating zero, so the length has to come from getxattr.
    return size < 0 ? QByteArray() : QByteArray(value, size);
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, and the
// calling test runs on. The QFile destructor closes the file, so the data is written out by the
// time the helper returns.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

// A file that cannot be opened gives null, which compares equal to an empty file. Compare with
// non-empty data, or check existence separately.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Plays a device of the given system version.
void useSystemVersion(const QString& version)
{
    // Starts from the real device so that the other fields keep plausible values. The override
    // lasts until the next setCurrent, which TearDown makes.
    platform::DeviceInfo device = platform::DeviceInfo::fromSystem();
    device.systemVersion = version;
    platform::DeviceInfo::setCurrent(device);
}

class FileEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The version has to be set before InitPath, because the backup mark on the new folders
        // depends on it. Under 8.0, for example, no mark is expected.
        useSystemVersion("6.1");
        fileengine::InitPath();
    }
    void TearDown() override
    {
        // The skin test installs a lambda that refers to a local variable of its body. Left in
        // place, it would dangle in the next test.
        fileengine::setCurSkinNameSource(nullptr);
        platform::DeviceInfo::setCurrent(std::nullopt);
    }

    QString docs(const QString& relative) const { return home.file("Documents/" + relative); }

    // As a member it is constructed before SetUp runs, so InitPath already finds the temporary
    // home.
    TempHome home;
};

TEST_F(FileEngineTest, InitPathKeepsPathsAndMakesFoldersExcludedFromBackup)
{
    EXPECT_EQ(fileengine::GetDocumentPath(), home.file("Documents"));
    EXPECT_EQ(fileengine::configPath(), fileengine::GetDocumentPath());
    EXPECT_EQ(fileengine::tempDirPath(), home.file("tmp"));
    EXPECT_EQ(fileengine::libraryCachesPath(), home.file("Library/Caches"));
    EXPECT_EQ(fileengine::lyricPath(), home.file("Documents/Caches/mxLyric"));
    EXPECT_EQ(fileengine::imagePath(), home.file("Documents/Caches/mxImage"));
    EXPECT_EQ(fileengine::netResourcePath(), home.file("Library/Caches/mxNetResource"));

    for (const char* folder :
         {"tmp", "Library/Caches", "Documents/Caches", "Documents/Caches/mxLyric", "Documents/Caches/mxImage",
          "Documents/Caches/mxBannerImage", "Library/Caches/mxNetResource", "Library/Caches/mxConfig"}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(QFileInfo(home.file(folder)).isDir());
        EXPECT_EQ(attribute(home.file(folder), "user.xdg.robots.backup"), "false");
    }
    // InitPath leaves the skin folder out; getSkinImagePath creates it when first asked.
    EXPECT_FALSE(QFileInfo::exists(home.file("Documents/SkinImage")));
}

TEST_F(FileEngineTest, ImagesAreStoredInLowerCaseAndFoundByAnyCase)
{
    // Writing lowers the case of the name and reading does the same, so AbC.jpg and ABC.JPG both
    // lead to abc.jpg.
    fileengine::writeFileToImagePath("png", "AbC.jpg");
    EXPECT_EQ(contents(docs("Caches/mxImage/abc.jpg")), "png");
    EXPECT_FALSE(QFileInfo::exists(docs("Caches/mxImage/AbC.jpg")));
    for (const char* name : {"AbC.jpg", "abc.jpg", "ABC.JPG"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fileengine::isMxImageFileExist(name));
        EXPECT_EQ(fileengine::pathFromImagePath(name), docs("Caches/mxImage/abc.jpg"));
        EXPECT_EQ(fileengine::readDataFromImagePath(name), "png");
        EXPECT_EQ(fileengine::readDataFromMxImagePath(name), "png");
    }
}

TEST_F(FileEngineTest, ImageStoredWithUpperCaseIsFoundByItsExactName)
{
    // Written past the engine, because its own writer would store the file as cover.png.
    writeFile(docs("Caches/mxImage/Cover.PNG"), "cover");
    EXPECT_EQ(fileengine::pathFromImagePath("Cover.PNG"), docs("Caches/mxImage/Cover.PNG"));
    EXPECT_EQ(fileengine::readDataFromImagePath("Cover.PNG"), "cover");
    // The existence check looks for the lower-case name alone, while the path and read functions
    // also find the exact one. The two can therefore disagree about the same file.
    EXPECT_FALSE(fileengine::isMxImageFileExist("Cover.PNG"));

    // The file system tells case apart, so asking for cover.png does not find Cover.PNG. The
    // answer is an empty string, not a null one.
    const QString missing = fileengine::pathFromImagePath("cover.png");
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_FALSE(missing.isNull());
    EXPECT_TRUE(fileengine::readDataFromImagePath("none.png").isNull());
}

// A kept picture's bytes come only from a regular file: a FIFO that a writer holds open and
// feeds without end at its path is not opened, so its read neither waits nor grows with what is
// fed. Read, it would never end while the writer holds it.
TEST_F(FileEngineTest, KeptPictureBytesComeOnlyFromARegularFile)
{
    const struct {
        const char* what;
        QString path;
        std::function<QByteArray()> read;
    } roads[] = {
        {"picture", docs("Caches/mxImage/fed.png"), [] { return fileengine::readDataFromImagePath("fed.png"); }},
        {"banner", docs("Caches/mxBannerImage/fed.png"), [] { return fileengine::readDataFromBannerImagePath("fed.png"); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        const QByteArray name = QFile::encodeName(road.path);
        ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
        // On Linux, opening a FIFO for both reading and writing does not wait for a partner. This
        // descriptor also counts as a writer, so a reader would see no end of file until it is
        // closed.
        const int writer = ::open(name.constData(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        ASSERT_GT(::write(writer, "\x89PNG", 4), 0);
        // Created after the writer's own open, so that this one is not counted.
        OpenWatch watch(road.path);
        // Runs on another thread so that a read that hangs becomes a failed expectation after ten
        // seconds instead of blocking the whole test run.
        std::future<QByteArray> read = std::async(std::launch::async, road.read);
        const bool ended = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        ::close(writer); // ends a read that waits on it
        EXPECT_TRUE(ended) << "the read waits on the FIFO";
        // get has to come after the writer is closed: if the read were still waiting, it would
        // wait here with it.
        EXPECT_TRUE(read.get().isNull());
        EXPECT_EQ(watch.opens(), 0) << "the FIFO was opened";
        ::unlink(name.constData());
    }
}

TEST_F(FileEngineTest, OutdatedBannersGoOnlyOnceThirtyAreKept)
{
    // Below thirty files nothing is removed, whatever the list says. From thirty on, every file
    // not named in the list goes.
    for (int count : {29, 30}) {
        SCOPED_TRACE(count);
        const QString folder = docs("Caches/mxBannerImage");
        // Each round starts with an empty folder, or the files of the first round would count in
        // the second.
        QDir(folder).removeRecursively();
        QDir().mkdir(folder);
        for (int i = 0; i < count; ++i)
            fileengine::writeFileToBannerImagePath("b", QString("banner%1.png").arg(i));

        // other.png is named but was not stored; it must neither appear nor disturb the result.
        fileengine::removeOutdateBannerimages({"banner3.png", "banner7.png", "other.png"});

        const QStringList left = QDir(folder).entryList(QDir::Files);
        if (count == 29)
            EXPECT_EQ(left.size(), 29);
        else
            EXPECT_EQ(left, QStringList({"banner3.png", "banner7.png"}));
    }
}

// A folder where the application keeps only files is someone else's: the roads that remove what
// they wrote there leave it, with what it holds.
TEST_F(FileEngineTest, FoldersAtKeptFilePathsAreLeftWithWhatTheyHold)
{
    // A folder takes the place where the lyric file would go, so the write has to fail instead of
    // clearing the way.
    const QString lyric = docs("Caches/mxLyric/song.vlr");
    ASSERT_TRUE(QDir().mkpath(lyric));
    writeFile(lyric + "/mine.txt", "user's");
    EXPECT_FALSE(fileengine::writeFileToLyricPath("lyric", "song.vlr"));
    EXPECT_EQ(contents(lyric + "/mine.txt"), "user's");

    const QString banners = docs("Caches/mxBannerImage");
    // Thirty files reach the limit at which the cleaning starts; with fewer, the folder would
    // survive without proving anything.
    for (int i = 0; i < 30; ++i)
        fileengine::writeFileToBannerImagePath("b", QString("banner%1.png").arg(i));
    ASSERT_TRUE(QDir().mkpath(banners + "/album"));
    writeFile(banners + "/album/mine.png", "user's");
    fileengine::removeOutdateBannerimages({"banner3.png"});
    // Entries come sorted by name, which lets the lists be compared directly.
    EXPECT_EQ(QDir(banners).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"album", "banner3.png"}));
    EXPECT_EQ(contents(banners + "/album/mine.png"), "user's");

    // Unlike DeleteFileAtPath, which removes a folder with its contents, this function accepts
    // only files. It also reports false when nothing is there, as the second call for banner3.png
    // shows.
    EXPECT_FALSE(fileengine::DeleteKeptFileAtPath(banners + "/album"));
    EXPECT_TRUE(fileengine::DeleteKeptFileAtPath(banners + "/banner3.png"));
    EXPECT_FALSE(fileengine::DeleteKeptFileAtPath(banners + "/banner3.png"));
}

TEST_F(FileEngineTest, BannerFilesRoundTrip)
{
    EXPECT_FALSE(fileengine::isBannerFileExist("top.jpg"));
    EXPECT_TRUE(fileengine::readDataFromBannerImagePath("top.jpg").isNull());
    EXPECT_EQ(fileengine::pathFromBannerImagePath("top.jpg"), QString(""));
    fileengine::writeFileToBannerImagePath("jpeg", "top.jpg");
    EXPECT_TRUE(fileengine::isBannerFileExist("top.jpg"));
    EXPECT_EQ(fileengine::readDataFromBannerImagePath("top.jpg"), "jpeg");
    EXPECT_EQ(fileengine::pathFromBannerImagePath("top.jpg"), docs("Caches/mxBannerImage/top.jpg"));
    EXPECT_EQ(contents(docs("Caches/mxBannerImage/top.jpg")), "jpeg");
}

TEST_F(FileEngineTest, LyricAndListDataFilesAreReplacedWhole)
{
    // The second text is shorter on purpose. Written over the first without truncating, it would
    // leave secondlyric.
    fileengine::writeFileToLyricPath("first lyric", "song.krc");
    fileengine::writeFileToLyricPath("second", "song.krc");
    EXPECT_EQ(fileengine::readDataFromLyricPath("song.krc"), "second");
    EXPECT_EQ(contents(docs("Caches/mxLyric/song.krc")), "second");

    fileengine::writeFileToNetResourcePath("{\"a\":1}", "list_7");
    fileengine::writeFileToNetResourcePath("{}", "list_7");
    EXPECT_EQ(fileengine::readDataFromNetResourcePath("list_7"), "{}");
    EXPECT_TRUE(fileengine::readDataFromNetResourcePath("list_8").isNull());
}

TEST_F(FileEngineTest, WriteIntoMissingFolderLeavesNoFile)
{
    // The writer does not create its folder again: the data is dropped, and a later read gives
    // null.
    ASSERT_TRUE(QDir(fileengine::netResourcePath()).removeRecursively());
    fileengine::writeFileToNetResourcePath("data", "list");
    EXPECT_TRUE(fileengine::readDataFromNetResourcePath("list").isNull());
    EXPECT_FALSE(QFileInfo::exists(fileengine::netResourcePath()));
}

// A full disk fails the write and keeps the file that was there, for data and for lists alike.
TEST_F(FileEngineTest, AFullDiskKeepsTheOldFileWhole)
{
    // The sizes lie on both sides of the limit: 3,000 bytes fit below 4,096, while the 6,000 and
    // 100,000 bytes written later do not.
    const QByteArray before(3000, 'o');
    ASSERT_TRUE(fileengine::WriteFileForData(before, "singers.txt"));
    fileengine::WriteArrayFileForText({"old"}, "list");
    fileengine::writeFileToNetResourcePath(before, "list_7");
    {
        // The block ends the life of the limit before the old contents are checked.
        FileSizeLimit fullDisk(4096);
        EXPECT_FALSE(fileengine::WriteFileForData(QByteArray(6000, 'n'), "singers.txt"));
        fileengine::WriteArrayFileForText({QString(6000, QLatin1Char('n'))}, "list");
        fileengine::writeFileToNetResourcePath(QByteArray(100000, 'n'), "list_7");
    }
    EXPECT_EQ(fileengine::ReadFileForData("singers.txt"), before);
    EXPECT_EQ(fileengine::ReadArrayFileForText("list"), std::optional<QVariantList>(QVariantList{"old"}));
    EXPECT_EQ(fileengine::readDataFromNetResourcePath("list_7"), before);
}

// Names come from service replies: none may reach a file outside its folder.
TEST_F(FileEngineTest, NamesThatLeaveTheirFolderAreRefused)
{
    // Lies one level above the lyric, image and banner folders, so ../secret would reach it from
    // each of them.
    writeFile(docs("Caches/secret"), "secret");
    writeFile(docs("Caches/mxImage/x"), "image"); // a file inside, reachable by a safe name
    // Covers climbing out, a subfolder, an absolute path, the folder's parent, the folder itself
    // and the empty name.
    for (const QString& name :
         QStringList{"../secret", "../../Documents/Caches/secret", "sub/x", "/x", "..", ".", ""}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(fileengine::readDataFromLyricPath(name).isNull());
        EXPECT_TRUE(fileengine::readDataFromImagePath(name).isNull());
        EXPECT_TRUE(fileengine::readDataFromBannerImagePath(name).isNull());
        EXPECT_TRUE(fileengine::readDataFromNetResourcePath(name).isNull());
        EXPECT_EQ(fileengine::pathFromImagePath(name), QString(""));
        EXPECT_EQ(fileengine::pathFromBannerImagePath(name), QString(""));
        EXPECT_FALSE(fileengine::isMxImageFileExist(name));
        EXPECT_FALSE(fileengine::isBannerFileExist(name));

        fileengine::writeFileToLyricPath("evil", name);
        fileengine::writeFileToImagePath("evil", name);
        fileengine::writeFileToBannerImagePath("evil", name);
        fileengine::writeFileToNetResourcePath("evil", name);
        EXPECT_EQ(contents(docs("Caches/secret")), "secret");
    }
    // Names such as sub/x must be refused, not cut down to their last part: the writes above would
    // then have replaced this file with evil.
    EXPECT_EQ(fileengine::readDataFromImagePath("x"), "image");
    // Looks for strays: no refused name may have created anything at the top of the home or a new
    // file in Caches.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"Documents", "Library", "tmp"}));
    EXPECT_EQ(QDir(docs("Caches")).entryList(QDir::Files), QStringList({"secret"}));
}

TEST_F(FileEngineTest, CurrentSkinFolderFollowsTheSkinStore)
{
    // Without a source for the skin name there is no current skin, and the path is null.
    EXPECT_TRUE(fileengine::getCurSkinPath().isNull());
    EXPECT_EQ(fileengine::getSkinImagePath(), docs("SkinImage"));
    EXPECT_TRUE(QFileInfo(docs("SkinImage")).isDir());

    QString current = "Blue";
    // The lambda captures by reference and the engine asks it on each call, so assigning to
    // current is enough to switch skins below.
    fileengine::setCurSkinNameSource([&current] { return current; });
    EXPECT_EQ(fileengine::getCurSkinPath(), docs("SkinImage/Blue"));
    EXPECT_TRUE(QFileInfo(docs("SkinImage/Blue")).isDir());
    EXPECT_EQ(attribute(docs("SkinImage/Blue"), "user.xdg.robots.backup"), "false");

    for (const QString& name : {QString(), QString(".."), QString("../Caches")}) {
        current = name;
        EXPECT_TRUE(fileengine::getCurSkinPath().isNull()) << name.toStdString();
    }
    // The refused names must not have created folders either.
    EXPECT_EQ(QDir(docs("SkinImage")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"Blue"}));
}

TEST_F(FileEngineTest, CreateDirMakesNoIntermediateFolders)
{
    // The parent a does not exist yet, so nothing is made; the same call works once a is there.
    fileengine::CreateDir(docs("a/b"));
    EXPECT_FALSE(QFileInfo::exists(docs("a")));
    fileengine::CreateDir(docs("a"));
    fileengine::CreateDir(docs("a/b"));
    EXPECT_TRUE(QFileInfo(docs("a/b")).isDir());
}

TEST_F(FileEngineTest, DocumentFilesRoundTrip)
{
    EXPECT_TRUE(fileengine::ReadFileForData("singers.txt").isNull());
    EXPECT_FALSE(fileengine::IsFileExist("singers.txt"));
    fileengine::WriteFileForData("a\nb\n", "singers.txt");
    EXPECT_TRUE(fileengine::IsFileExist("singers.txt"));
    EXPECT_EQ(fileengine::get_filename("singers.txt"), docs("singers.txt"));
    EXPECT_EQ(fileengine::ReadFileForData("singers.txt"), "a\nb\n");

    // An empty file reads as empty but not null, whereas the missing file above gave null.
    fileengine::WriteFileForData(QByteArray(), "empty");
    const QByteArray empty = fileengine::ReadFileForData("empty");
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());

    const QVariantList list{QString("one"), qint64(2)};
    fileengine::WriteArrayFileForText(list, "list.plist");
    EXPECT_EQ(fileengine::ReadArrayFileForText("list.plist"), list);
    EXPECT_EQ(fileengine::ReadArrayFileForText("missing.plist"), std::nullopt);
    // A valid property list whose root is a dictionary is no array, so it gives nullopt just like
    // a missing file.
    ASSERT_TRUE(platform::PropertyList::write(docs("dict.plist"), QVariantMap{{"k", 1}}));
    EXPECT_EQ(fileengine::ReadArrayFileForText("dict.plist"), std::nullopt);
}

TEST_F(FileEngineTest, DeleteAndCopyItems)
{
    QDir().mkpath(docs("songs/inner"));
    writeFile(docs("songs/inner/a.mp3"), "mp3");
    writeFile(docs("songs/.hidden"), "h");

    EXPECT_TRUE(fileengine::CopyTo(docs("songs"), docs("copy")));
    EXPECT_EQ(contents(docs("copy/inner/a.mp3")), "mp3");
    EXPECT_EQ(contents(docs("copy/.hidden")), "h");
    EXPECT_TRUE(fileengine::CopyTo(docs("songs/inner/a.mp3"), docs("b.mp3")));
    // Copying does not overwrite: an existing target makes CopyTo fail and keeps its contents.
    writeFile(docs("c.mp3"), "keep");
    EXPECT_FALSE(fileengine::CopyTo(docs("b.mp3"), docs("c.mp3")));
    EXPECT_EQ(contents(docs("c.mp3")), "keep");
    EXPECT_FALSE(fileengine::CopyTo(docs("none"), docs("d.mp3")));

    // Despite its name the function returns the number of direct entries. Here that is inner and
    // .hidden; a.mp3 inside inner is not counted.
    EXPECT_EQ(fileengine::IsDirEmpty(docs("songs")), 2);
    EXPECT_TRUE(fileengine::DeleteFileAtPath(docs("songs")));
    EXPECT_TRUE(fileengine::DeleteFileAtPath(docs("b.mp3")));
    EXPECT_FALSE(fileengine::isFileExistByFullPath(docs("songs")));
    EXPECT_FALSE(fileengine::isFileExistByFullPath(docs("b.mp3")));
    EXPECT_FALSE(fileengine::DeleteFileAtPath(docs("songs")));
}

TEST_F(FileEngineTest, ListingAndReadingStoredObjects)
{
    // The list starts with an old entry to show that it is cleared even when the folder does not
    // exist.
    QStringList files{"stale"};
    EXPECT_EQ(fileengine::IsDirEmpty(docs("none"), &files), 0);
    EXPECT_TRUE(files.isEmpty());
    QDir().mkdir(docs("objs"));
    QVariantList objects;
    // An empty folder yields no objects, which is reported as false.
    EXPECT_FALSE(fileengine::EnumArchiveFileToObjs(docs("objs"), &objects));

    ASSERT_TRUE(platform::PropertyList::write(docs("objs/1"), QVariantMap{{"id", qint64(1)}}));
    ASSERT_TRUE(platform::PropertyList::write(docs("objs/2"), QString("two")));
    // Neither this file nor junk holds a property list. Both count among the four entries, but the
    // object list takes just the two readable ones and the call still succeeds.
    writeFile(docs("objs/.DS_Store"), "finder");
    writeFile(docs("objs/junk"), "not a property list");
    EXPECT_EQ(fileengine::IsDirEmpty(docs("objs"), &files), 4);
    EXPECT_EQ(files.size(), 4);
    EXPECT_TRUE(fileengine::EnumArchiveFileToObjs(docs("objs"), &objects));
    EXPECT_EQ(objects, QVariantList({QVariantMap{{"id", qint64(1)}}, QString("two")}));
}

TEST_F(FileEngineTest, BackupExclusionDependsOnSystemVersion)
{
    // A null array means that the attribute must be absent.
    struct Case {
        const char* version;
        bool excluded;
        QByteArray mobileBackup;
        QByteArray backupHint;
    };
    // Three behaviours follow from the version: 5.0.1 gets the MobileBackup attribute with a byte
    // of value 1, 5.1 up to 7.0.4 get the backup hint false, and 4.3 as well as 8.0 and later get
    // no attribute and the answer false.
    const Case cases[] = {
        {"5.0.1", true, QByteArray(1, '\1'), {}},
        {"5.1", true, {}, "false"},
        {"6.1", true, {}, "false"},
        {"7.0.4", true, {}, "false"},
        {"4.3", false, {}, {}},
        {"8.0", false, {}, {}},
        {"10.0", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        useSystemVersion(c.version);
        // A separate file for each version keeps an attribute set in one round from showing up in
        // the next.
        const QString path = docs(QString("item-%1").arg(c.version));
        writeFile(path, "x");
        EXPECT_EQ(MXCommonTools::addSkipBackupAttributeToItemAtPath(path), c.excluded);
        EXPECT_EQ(attribute(path, "user.com.apple.MobileBackup"), c.mobileBackup);
        EXPECT_EQ(attribute(path, "user.xdg.robots.backup"), c.backupHint);
        EXPECT_FALSE(MXCommonTools::addSkipBackupAttributeToItemAtPath(docs("missing")));
    }
}

TEST_F(FileEngineTest, BackupExclusionOfUrls)
{
    useSystemVersion("6.1");
    writeFile(docs("song.mp3"), "x");
    EXPECT_TRUE(MXCommonTools::addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(docs("song.mp3"))));
    EXPECT_EQ(attribute(docs("song.mp3"), "user.xdg.robots.backup"), "false");
    // A URL that names no local file is refused.
    EXPECT_FALSE(MXCommonTools::addSkipBackupAttributeToItemAtURL(QUrl("http://127.0.0.1/song.mp3")));
}

} // namespace

// The analysis record points at a list without keeping it alive.
TEST(Analysis, PointsAtAListItDoesNotKeep)
{
    Analysis analysis;
    EXPECT_FALSE(analysis.muArray());
    auto list = std::make_shared<QVariantList>(QVariantList{1, QStringLiteral("two")});
    analysis.setMuArray(list);
    ASSERT_EQ(analysis.muArray(), list);
    // The change made through the test's own pointer shows in the record, so both refer to the
    // same list and not to a copy.
    list->append(3);
    EXPECT_EQ(analysis.muArray()->size(), 3);
    // Drops the last owner. The record must then give a null pointer instead of the old address.
    list.reset();
    EXPECT_FALSE(analysis.muArray());
}
