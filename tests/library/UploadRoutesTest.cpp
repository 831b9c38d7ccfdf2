#include "LibraryDb.h"

#include "UploadServer.h"
#include "library/FileResource.h"
#include "library/SongShareMgr.h"
#include "library/UploadBodyReader.h"
#include "library/WebFileResourceDelegate.h"
#include "platform/AppBundle.h"
#include "platform/AppHome.h"
#include "platform/NotificationCenter.h"
#include "support/ProcessEvents.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

#include <future>
#include <sys/statvfs.h>
#include <utility>

namespace {

// A file owner that lists given names and records deletes.
struct ListingDelegate : WebFileResourceDelegate {
    QStringList names;
    QStringList deleted;
    bool implementsListing() const override { return true; }
    int numberOfFiles() override { return int(names.size()); }
    QString fileNameAtIndex(int i) override { return names.at(i); }
    bool implementsDelete() const override { return true; }
    void fileShouldDelete(const QString& name) override { deleted << name; }
};

} // namespace

TEST(UploadRoutes, ListingAndDeviceName)
{
    ListingDelegate owner;
    UploadServer server(&owner);
    auto c = server.client();
    auto empty = c.Get("/files");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->body, "[]");

    owner.names = {QStringLiteral("a.mp3"), QStringLiteral("it's.mp3"), QStringLiteral("c.m4a")};
    auto listed = c.Get("/FILES");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->status, 200);
    EXPECT_EQ(listed->body, "[{'name':'a.mp3', 'id':0},{'name':'it\\'s.mp3', 'id':1},{'name':'c.m4a', 'id':2}]");
    EXPECT_EQ(listed->get_header_value("Content-Type"), "text/plain; charset=utf-8");

    auto below = c.Get("/files/a.mp3");
    ASSERT_TRUE(below);
    EXPECT_EQ(below->status, 404);
    auto device = c.Get("/deviceName");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->body.rfind("{\"status\":1,\"user\":", 0), 0u);
}

// Only requests addressed to the server itself are answered: a web page that rebinds its name to
// 127.0.0.1 names itself in the Host header, and reads no list of the user's files.
TEST(UploadRoutes, OnlyRequestsAddressedToTheServerAreAnswered)
{
    ListingDelegate owner;
    owner.names = {QStringLiteral("a.mp3")};
    UploadServer server(&owner);
    const std::string port = std::to_string(HTTPServer::httpServer()->port());
    const std::pair<std::string, int> hosts[] = {
        {"127.0.0.1:" + port, 200},       {"localhost:" + port, 200},         {"rebound.example:" + port, 403},
        {"rebound.example", 403},         {"127.0.0.1:1", 403},               {"127.0.0.1", 403},
    };
    for (const auto& [host, status] : hosts) {
        auto c = server.client();
        const auto res = c.Get("/files", {{"Host", host}});
        ASSERT_TRUE(res) << host;
        EXPECT_EQ(res->status, status) << host;
        EXPECT_EQ(res->body.find("a.mp3") != std::string::npos, status == 200) << host;
    }
}

TEST(UploadRoutes, ListingKeepsPercentSignsOfNames)
{
    ListingDelegate owner;
    owner.names = {QStringLiteral("50%1 off.mp3"), QStringLiteral("a%20b.mp3")};
    UploadServer server(&owner);
    auto listed = server.client().Get("/files");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->body, "[{'name':'50%1 off.mp3', 'id':0},{'name':'a%20b.mp3', 'id':1}]");
}

TEST(UploadRoutes, DeleteByFormMethod)
{
    ListingDelegate owner;
    UploadServer server(&owner);
    auto c = server.client();
    auto res = c.Post("/files/a%20b.mp3", "_method=DELETE", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 302);
    EXPECT_EQ(res->get_header_value("Location"), "/");
    EXPECT_EQ(owner.deleted, QStringList{QStringLiteral("a b.mp3")});
    auto noName = c.Post("/files", "_method=delete", "application/x-www-form-urlencoded");
    ASSERT_TRUE(noName);
    EXPECT_EQ(owner.deleted.size(), 1);
}

TEST(UploadRoutes, WithoutDelegate)
{
    const TempHome home; // the body of the refused upload is read into a file of the home's tmp folder
    UploadServer server(nullptr);
    auto c = server.client();
    EXPECT_EQ(c.Get("/files")->status, 404);
    EXPECT_EQ(c.Post("/files", httplib::MultipartFormDataItems{{"file", "x", "a.mp3", "audio/mpeg"}})->status, 503);
}

TEST(UploadRoutes, ReplacingTheDelegateWaitsForARequestUsingIt)
{
    // A listing that stops inside the delegate until the test lets it go on.
    struct SlowOwner : ListingDelegate {
        std::promise<void> entered;
        std::shared_future<void> release;
        int numberOfFiles() override
        {
            entered.set_value();
            release.wait();
            return 0;
        }
    } owner;
    std::promise<void> go;
    owner.release = go.get_future().share();
    UploadServer server(&owner);
    auto listing = std::async(std::launch::async, [&] { return server.client().Get("/files"); });
    owner.entered.get_future().wait();

    auto replaced = std::async(std::launch::async, [] { HTTPServer::httpServer()->setFileResourceDelegate(nullptr); });
    EXPECT_EQ(replaced.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    go.set_value();
    replaced.get();
    auto res = listing.get();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "[]");
}

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A home and a bundle of the test's own, the bundle with an upload page in its "docroot"
// folder; the server's document root is dropped again with them.
struct DocrootBundle {
    DocrootBundle()
    {
        platform::AppBundle::setOverride(bundle.path());
        writeFile(bundle.filePath("docroot/index.html"), "<html>upload</html>");
    }
    ~DocrootBundle()
    {
        HTTPServer::httpServer()->setDocumentRoot(QString());
        platform::AppBundle::setOverride(QString());
    }
    TempHome home;
    QTemporaryDir bundle;
};

} // namespace

// Outside the upload routes a GET is answered from the document root: the built-in one is the
// bundle's "docroot" folder behind a link in the home; nothing outside it is reachable.
TEST(UploadRoutes, TheDocumentRootServesItsFilesAndNothingBeyond)
{
    const DocrootBundle files;
    const TempHome& home = files.home;
    const QTemporaryDir& bundle = files.bundle;
    writeFile(bundle.filePath("docroot/flash/Upload.swf"), "SWF");
    writeFile(bundle.filePath("secret.txt"), "secret");
    writeFile(home.file("Documents/private.txt"), "private");
    UploadServer server(nullptr);
    auto c = server.client();
    EXPECT_EQ(c.Get("/index.html")->status, 404) << "no document root yet";

    ASSERT_TRUE(HTTPServer::httpServer()->setupBuiltInDocroot());
    EXPECT_EQ(HTTPServer::httpServer()->documentRoot(), home.file("tmp/docroot"));
    EXPECT_EQ(c.Get("/")->body, "<html>upload</html>");
    EXPECT_EQ(c.Get("/index.html")->get_header_value("Content-Type"), "text/html");
    EXPECT_EQ(c.Get("/flash/Upload.swf?url=/files")->body, "SWF");
    EXPECT_EQ(c.Head("/flash/Upload.swf")->status, 200);
    for (const char* outside : {"/../secret.txt", "/%2e%2e/secret.txt", "/flash/../../secret.txt",
                                "/..%2f..%2f..%2fDocuments/private.txt", "/missing.html"}) {
        auto res = c.Get(outside);
        ASSERT_TRUE(res) << outside;
        EXPECT_EQ(res->status, 404) << outside;
    }
    EXPECT_EQ(HTTPServer::httpServer()->filePathForURI("/../../etc/passwd"), QString());
}

// The upload page marks the start and the end of its uploads, and the uploads are over as well
// when the server's last open connection has closed: not while another one is still open.
TEST(UploadRoutes, UploadsEndAtTheEndPageAndWhenTheLastConnectionCloses)
{
    const DocrootBundle files;
    QStringList notices;
    QMutex lock;
    const auto heard = [&] {
        QMutexLocker l(&lock);
        return notices;
    };
    for (const char* name : {"UploadingStarted", "UploadingFinished"})
        platform::NotificationCenter::defaultCenter()->addObserver(QLatin1String(name), &notices,
                                                                   [&](const QString& n, const QVariantMap&) {
                                                                       QMutexLocker l(&lock);
                                                                       notices << n;
                                                                   });
    {
        ListingDelegate owner;
        UploadServer server(&owner);
        ASSERT_TRUE(HTTPServer::httpServer()->setupBuiltInDocroot());
        auto page = server.client();
        page.set_keep_alive(true);
        ASSERT_TRUE(page.Get("/start"));
        ASSERT_TRUE(page.Get("/end"));
        EXPECT_EQ(heard(), (QStringList{"UploadingStarted", "UploadingFinished"}));

        // The upload routes close their connection after the reply; the page's files keep theirs.
        auto other = server.client();
        other.set_keep_alive(true);
        ASSERT_TRUE(other.Get("/index.html"));
        page.stop();
        ASSERT_TRUE(other.Get("/index.html")) << "the second connection is still open";
        other.stop();
        EXPECT_TRUE(processEventsUntil([&] { return heard().size() == 3; }, 60000));
    } // the server stops: every connection task has ended
    platform::NotificationCenter::defaultCenter()->removeObserver(&notices);
    EXPECT_EQ(notices, (QStringList{"UploadingStarted", "UploadingFinished", "UploadingFinished"}));
}

namespace {

// A file owner that keeps what each upload handed it (the server removes what is left behind).
struct UploadDelegate : WebFileResourceDelegate {
    QStringList names;
    QByteArrayList contents;
    bool implementsUpload() const override { return true; }
    void newFileDidUpload(const QString& name, const QString& tempPath) override
    {
        QFile file(tempPath);
        names << name;
        contents << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable"));
    }
    bool implementsDelete() const override { return true; }
    void fileShouldDelete(const QString& name) override { names << QStringLiteral("deleted ") + name; }
};

// The "UploadingProgress" fractions posted while the server runs (on its threads).
struct ProgressLog {
    ProgressLog()
    {
        platform::NotificationCenter::defaultCenter()->addObserver(
            QStringLiteral("UploadingProgress"), this, [this](const QString&, const QVariantMap& info) {
                QMutexLocker l(&lock);
                fractions << info.value(QStringLiteral("object")).toString();
            });
    }
    ~ProgressLog() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }
    QStringList taken()
    {
        QMutexLocker l(&lock);
        return std::exchange(fractions, {});
    }
    QMutex lock;
    QStringList fractions;
};

// A multipart body: a plain field, then a file part holding content, closed by the boundary.
QByteArray multipartBody(const QByteArray& content, const QByteArray& tail = "--\r\n")
{
    return "--B\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhello\r\n"
           "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"s.mp3\"\r\n"
           "Content-Type: audio/mpeg\r\n\r\n"
        + content + "\r\n--B" + tail;
}
// Bytes of a song that hold near-boundaries.
QByteArray songBytes(int size)
{
    QByteArray song(size, '\0');
    for (int i = 0; i < size; ++i)
        song[i] = char(i * 7);
    if (size > 40)
        song.replace(20, 6, "\r\n--X-"); // like a boundary, not ours
    return song;
}

} // namespace

// The body is read in pieces of at most 8190 bytes, with one progress post before the first and
// one after each piece.
TEST(UploadRoutes, TheBodyComesInPiecesOf8190BytesEachWithItsProgress)
{
    TempHome home;
    UploadDelegate owner;
    ProgressLog progress;
    UploadServer server(&owner);
    const QByteArray prefix = multipartBody({}, {}).chopped(5); // up to the file part's content
    const QByteArray body = multipartBody(songBytes(20000 - int(prefix.size()) - 9));
    ASSERT_EQ(body.size(), 20000);
    auto res = server.client().Post("/files", body.toStdString(), "multipart/form-data; boundary=B");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "success");
    EXPECT_EQ(progress.taken(), (QStringList{"0.000000", "0.409500", "0.819000", "1.000000"}));
    EXPECT_EQ(owner.names, QStringList{"s.mp3"});
}

// The file holds exactly the bytes of the part that carries a file name, wherever the boundary
// that closes it falls against the pieces: whole in one, or split after any of its bytes.
TEST(UploadRoutes, TheFileHoldsThePartWhereverItsClosingBoundaryFalls)
{
    TempHome home;
    UploadDelegate owner;
    UploadServer server(&owner);
    const int prefix = int(multipartBody({}, {}).chopped(5).size());
    const int marker = 5; // CR LF "--B"
    for (int split = -3; split <= marker + 2; ++split) {
        // The closing marker begins `split` bytes before the end of the first piece.
        const QByteArray song = songBytes(UploadBodyReader::kPieceBytes - prefix - split);
        auto res = server.client().Post("/files", multipartBody(song).toStdString(), "multipart/form-data; boundary=B");
        ASSERT_TRUE(res) << split;
        ASSERT_EQ(owner.contents.size(), 1) << split;
        EXPECT_EQ(owner.contents.takeFirst(), song) << "marker begins " << split << " bytes before the piece's end";
        owner.names.clear();
    }
    // A file part that never closes hands nothing over and leaves nothing behind.
    const QByteArray cut = multipartBody(songBytes(9000)).chopped(9);
    auto res = server.client().Post("/files", cut.toStdString(), "multipart/form-data; boundary=B");
    ASSERT_TRUE(res);
    EXPECT_TRUE(owner.contents.isEmpty());
    EXPECT_TRUE(QDir(platform::AppHome::tmpPath()).entryList(QDir::Files).isEmpty());
}

// A form body is parsed piece by piece; a field split between two pieces is still whole.
TEST(UploadRoutes, AFormFieldSplitBetweenPiecesIsWhole)
{
    TempHome home;
    UploadDelegate owner;
    UploadServer server(&owner);
    for (int at : {1, 4, 8, 13}) {
        // "_method=delete" begins `at` bytes before the end of the first piece.
        const QByteArray pad = "pad=" + QByteArray(UploadBodyReader::kPieceBytes - 4 - 1 - at, 'x') + "&";
        auto res = server.client().Post("/files/a.mp3", (pad + "_method=delete&x=1").toStdString(),
                                        "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 302) << at;
    }
    EXPECT_EQ(owner.names, QStringList(4, QStringLiteral("deleted a.mp3")));
}

namespace {

// A file owner that keeps its files under given names and records what it was asked for.
struct ShowingDelegate : WebFileResourceDelegate {
    QMap<QString, QString> paths;
    QStringList asked;
    QString filePathForFileName(const QString& name) override
    {
        asked << name;
        return paths.value(name);
    }
};

} // namespace

// The show route answers with the owner's file under its unescaped name, and with nothing to show
// without an owner or a file; the disk figures are those of the home's file system in gigabytes.
TEST(UploadRoutes, ShowAnswersWithTheOwnersFile)
{
    TempHome home;
    const QString file = home.file(QStringLiteral("it's 1.mp3"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ID3 song bytes");
    }
    ShowingDelegate owner;
    owner.paths.insert(QStringLiteral("it's 1.mp3"), file);
    owner.paths.insert(QStringLiteral("folder"), home.path());
    struct Case {
        WebFileResourceDelegate* delegate;
        const char* name;
        int status;
        QByteArray body;
    } cases[] = {{&owner, "it%27s%201.mp3", 200, "ID3 song bytes"},
                 {&owner, "gone.mp3", 404, {}},
                 {&owner, "folder", 404, {}},
                 {nullptr, "it%27s%201.mp3", 404, {}}};
    for (const Case& c : cases) {
        FileResource resource(c.delegate);
        resource.actionShow(QLatin1String(c.name));
        EXPECT_TRUE(resource.reply().answered) << c.name;
        EXPECT_EQ(resource.reply().status, c.status) << c.name;
        EXPECT_EQ(resource.reply().body, c.body) << c.name;
    }
    EXPECT_EQ(owner.asked, (QStringList{"it's 1.mp3", "gone.mp3", "folder"}));
    FileResource shown(&owner);
    shown.actionShow(QStringLiteral("it%27s%201.mp3"));
    EXPECT_EQ(shown.reply().headers.value("Content-Type"), "audio/mpeg");

    struct statvfs disk {};
    ASSERT_EQ(::statvfs(QFile::encodeName(home.path()).constData(), &disk), 0);
    constexpr double kGigabyte = 1024.0 * 1024.0 * 1024.0;
    EXPECT_DOUBLE_EQ(FileResource::totalDiskSpace(), double(disk.f_blocks) * double(disk.f_frsize) / kGigabyte);
    // Others write to the disk meanwhile: the free space is compared loosely.
    EXPECT_NEAR(FileResource::freeDiskSpace(), double(disk.f_bavail) * double(disk.f_frsize) / kGigabyte, 0.5);
    EXPECT_LE(FileResource::freeDiskSpace(), FileResource::totalDiskSpace());
}
