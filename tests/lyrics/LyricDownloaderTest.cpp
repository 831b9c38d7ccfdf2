/*
 * Runs the lyric downloader against a fake service and looks at what reaches its delegate, the
 * lyrics folder and the request log. GetSongLyric returns a job at once; the job takes a readable
 * lyric from the folder or asks the service, stores a good answer, and reports a file name and a
 * code while the event loop runs. Code 0 means a lyric was found, 1 that there is none for the
 * song, and 2 that the fetch, the check or the storing failed. The last test hands answers
 * straight to a job, without the downloader or the event loop.
 */
#include "LyricServiceFixture.h"

#include "library/SongInfo.h"
#include "library/VlrManager.h"
#include "lyrics/SongLyricDownLoadLogic.h"
#include "lyrics/SongLyricDownLoadLogicThread.h"
#include "lyrics/SongLyricDownLoadLogicThreadDelegate.h"
#include "support/FileSizeLimit.h"
#include "support/OpenWatch.h"

#include <QThread>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// One call of the delegate, with the thread it came on. The shared pointer keeps the job alive for
// as long as the result is kept.
struct Result {
    std::shared_ptr<SongLyricDownLoadLogicThread> job;
    QString name;
    int code = -1;
    bool onMainThread = false;
};

// A delegate that keeps its results in order of arrival. Jobs are given its plain address, so it
// has to outlive those it was passed to.
class Recorder : public SongLyricDownLoadLogicThreadDelegate {
public:
    void SongLyricDownLoadLogicThreadResult(const std::shared_ptr<SongLyricDownLoadLogicThread>& job,
                                            const QString& name, int code) override
    {
        results.append({job, name, code, QThread::currentThread() == QCoreApplication::instance()->thread()});
    }
    // Runs the event loop until n results have come in all, not n more: a second request on the
    // same recorder is awaited with waitFor(2). It returns false if they do not come in time,
    // hence the ASSERT_TRUE around its calls.
    bool waitFor(int n)
    {
        return processEventsUntil([&] { return results.size() >= n; });
    }
    QList<Result> results;
};

// The title serves both as the search keyword and as the stem of the lyric's file name; the
// duration is in seconds, while the request carries milliseconds.
SongInfoPtr songOf(const QString& title, double seconds, const QString& hash = QString())
{
    auto song = std::make_shared<SongInfo>();
    song->setMusictitle(title);
    song->setDuration(seconds);
    song->setStrFileHash(hash);
    return song;
}

QByteArray lyricFile(const QString& name) { return fileengine::readDataFromLyricPath(name); }

} // namespace

using LyricDownloader = LyricServiceTest;

TEST_F(LyricDownloader, FetchesAndStoresTheSongsLyricThenFindsItInTheFolder)
{
    Recorder recorder;
    auto logic = SongLyricDownLoadLogic::ShareInstance();
    const DemoSong& demo = catalogue.songs()[0];
    // The odd duration tests rounding: 215.4996 s is 215499.6 ms, which has to be sent as 215500,
    // where cutting off the fraction would send 215499.
    const SongInfoPtr song = songOf(QStringLiteral("Demo Band - Demo Tone 1"), 215.4996);
    auto job = logic->GetSongLyric(song, &recorder);
    EXPECT_TRUE(recorder.results.isEmpty()) << "never before the caller holds the job";
    ASSERT_TRUE(recorder.waitFor(1));
    // This reference is good only until another result is appended, which may move the list's
    // storage; after the second request the list is indexed afresh.
    const Result& first = recorder.results[0];
    EXPECT_EQ(first.job, job);
    EXPECT_EQ(first.code, 0);
    EXPECT_EQ(first.name, QStringLiteral("Demo Band - Demo Tone 1.vlr"));
    EXPECT_TRUE(first.onMainThread);
    const std::string expected = DemoLyrics::file(demo);
    EXPECT_EQ(lyricFile(first.name), QByteArray(expected.data(), qsizetype(expected.size())));

    const auto asked = service.requestsTo(QString::fromLatin1(DemoLyrics::kPath));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].rawQuery(), QByteArray("cmd=200&keyword=Demo%20Band%20-%20Demo%20Tone%201&timelength=215500"));
    EXPECT_TRUE(asked[0].headers.value(QStringLiteral("user-agent")).endsWith(QStringLiteral("-Avatar")));

    // The same song again: the file stored by the first job now answers, so the request count must
    // stay at one.
    logic->GetSongLyric(song, &recorder);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.results[1].code, 0);
    EXPECT_EQ(lyricRequests(), 1) << "the stored file answers without the network";
    EXPECT_EQ(logic->runningJobCount(), 0);
}

TEST_F(LyricDownloader, FailuresGiveTheirCodesAndWriteNothing)
{
    service.route("GET", QStringLiteral("/missing/"), FakeService::Reply::text("gone", 404));
    // One byte over the limit is the smallest answer that has to be refused for its size.
    service.route("GET", QStringLiteral("/huge/"), FakeService::Reply::text(QByteArray(vlr::kMaxFileBytes + 1, 'x')));
    service.route("GET", QStringLiteral("/page/"), FakeService::Reply::text("<html>busy, try later</html>"));
    const QByteArray lyric = bytes(DemoLyrics::file(catalogue.songs()[0]));
    // The first half of a real lyric starts like a good one, so looking only at how the file
    // begins would not be enough to refuse it.
    service.route("GET", QStringLiteral("/cut/"), FakeService::Reply::text(lyric.left(lyric.size() / 2)));
    service.route("GET", QStringLiteral("/short/"), FakeService::Reply::text("vl"));
    // This lyric is properly packed and just one word over the limit for a row, so the word count
    // alone must get it refused.
    service.route("GET", QStringLiteral("/wordy/"),
                  FakeService::Reply::text(bytes(
                      VlrWriter::pack(VlrWriter::text(DemoLyrics::wordyRows(1, std::size_t(vlr::kMaxRowWords) + 1))))));
    struct Case {
        const char* name;
        QString auto_; // the configured address of the automatic lyric
        QString title;
        int code;
    };
    // Code 1 is expected where the service knows no lyric or there is no title to ask with; an
    // answer that fails or does not read gives 2. Nothing is expected to listen on port 1 of the
    // loopback address, so the last case fails at the connection.
    const Case cases[] = {
        {"unknown song: empty body", QString(), QStringLiteral("Nobody - Nothing"), 1},
        {"404", service.url(QStringLiteral("/missing/")), QStringLiteral("Demo Band - Demo Tone 1"), 2},
        {"larger than a lyric", service.url(QStringLiteral("/huge/")), QStringLiteral("Demo Band - Demo Tone 1"), 2},
        {"a page that is no lyric", service.url(QStringLiteral("/page/")), QStringLiteral("Demo Band - Demo Tone 1"),
         2},
        {"a cut lyric", service.url(QStringLiteral("/cut/")), QStringLiteral("Demo Band - Demo Tone 1"), 2},
        {"shorter than a header", service.url(QStringLiteral("/short/")), QStringLiteral("Demo Band - Demo Tone 1"), 2},
        {"a row of more words than a lyric has", service.url(QStringLiteral("/wordy/")),
         QStringLiteral("Demo Band - Demo Tone 1"), 2},
        {"no title", QString(), QString(), 1},
        {"no service", QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("Demo Band - Demo Tone 1"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString configured = c.auto_;
        // The address is captured by copy, since the configuration is a set of functions that may
        // be called after this pass's local variables are gone. Keys other than "auto" get a null
        // string.
        CatalogueConfig::setServerConfig(
            {[] { return true; },
             [configured](const QString& key) { return key == QStringLiteral("auto") ? configured : QString(); },
             {},
             {}});
        Recorder recorder;
        SongLyricDownLoadLogic::ShareInstance()->GetSongLyric(songOf(c.title, 20), &recorder);
        ASSERT_TRUE(recorder.waitFor(1));
        EXPECT_EQ(recorder.results[0].code, c.code);
        // A failed job gives a null name, and the empty folder shows that the refused bytes were
        // not left on disk either.
        EXPECT_TRUE(recorder.results[0].name.isNull());
        EXPECT_TRUE(QDir(fileengine::lyricPath()).isEmpty());
        EXPECT_EQ(SongLyricDownLoadLogic::ShareInstance()->runningJobCount(), 0);
    }
    // A null song still gets an answer through the delegate, with the same code as a song without
    // a title.
    Recorder none;
    SongLyricDownLoadLogic::ShareInstance()->GetSongLyric(nullptr, &none);
    ASSERT_TRUE(none.waitFor(1));
    EXPECT_EQ(none.results[0].code, 1);
}

// A kept file that does not read is no lyric: the lyric is asked for again and the good answer
// replaces it. So is a FIFO at its path, which is never opened: its open would wait for a writer
// on the main thread, and its reads might never end (a writer that comes after a while stands
// in for the one it waits for today).
TEST_F(LyricDownloader, AKeptFileThatDoesNotReadIsAskedForAgain)
{
    const QString name = QStringLiteral("Demo Band - Demo Tone 1.vlr");
    const QString path = fileengine::lyricPath() + u'/' + name;
    const QByteArray fifo = "FIFO";
    for (const QByteArray& kept : {QByteArray("<html>busy, try later</html>"), fifo}) {
        SCOPED_TRACE(kept.toStdString());
        const int requests = lyricRequests();
        // The first pass leaves a good lyric at this path; mkfifo fails on a path that exists, so
        // it has to go before the second.
        QFile::remove(path);
        if (kept == fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            writeLyric(name, kept);
        // The watch starts once the kept file is in place, so that the test's own writing of it is
        // not counted.
        OpenWatch watch(path);
        std::atomic<bool> asked{false};
        // Keeps a wrong implementation from hanging the test. If GetSongLyric has not returned
        // after the patient wait, this thread opens the FIFO for writing, which releases a reader
        // blocked in open, and closes it again, which ends that reader's reads. With O_NONBLOCK
        // the open fails at once when there is no reader, so the thread cannot hang itself.
        std::thread writer([&] {
            if (kept != fifo)
                return;
            for (int i = 0; i < kPatientWaitMs && !asked; i += 10)
                QThread::msleep(10);
            if (!asked)
                ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
        });
        Recorder recorder;
        SongLyricDownLoadLogic::ShareInstance()->GetSongLyric(
            songOf(QStringLiteral("Demo Band - Demo Tone 1"), 215.5), &recorder);
        // Set as soon as GetSongLyric is back, which tells the writer to stay away from the FIFO.
        // The join must come before the next ASSERT: that may return from the test, and destroying
        // a thread that is still joinable ends the process.
        asked = true;
        writer.join();
        if (kept == fifo) {
            EXPECT_EQ(watch.opens(), 0) << "the FIFO was opened";
        }
        ASSERT_TRUE(recorder.waitFor(1));
        EXPECT_EQ(recorder.results[0].code, 0);
        EXPECT_EQ(recorder.results[0].name, name);
        // Compared with the count at the start of the pass, because the service's log runs on
        // through both passes.
        EXPECT_EQ(lyricRequests(), requests + 1);
        EXPECT_EQ(lyricFile(name), bytes(DemoLyrics::file(catalogue.songs()[0])));
    }
}

// A folder at a kept lyric's path was never the application's: it stays with what it holds, and
// the lyric, which cannot be kept there, is not found.
TEST_F(LyricDownloader, AFolderAtAKeptLyricsPathStaysWithWhatItHolds)
{
    const QString folder = fileengine::lyricPath() + QStringLiteral("/Demo Band - Demo Tone 1.vlr");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
    // The file lies two levels down, so clearing the path with a recursive removal would be
    // noticed as well.
    writeLyric(QStringLiteral("Demo Band - Demo Tone 1.vlr/inner/mine.txt"), "user's");
    Recorder recorder;
    SongLyricDownLoadLogic::ShareInstance()->GetSongLyric(songOf(QStringLiteral("Demo Band - Demo Tone 1"), 215.5),
                                                          &recorder);
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.results[0].code, 2);
    EXPECT_TRUE(recorder.results[0].name.isNull());
    // The folder does not count as a kept lyric, so the service is asked; the failure comes only
    // when the answer is to be stored.
    EXPECT_EQ(lyricRequests(), 1);
    QFile mine(folder + QStringLiteral("/inner/mine.txt"));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "user's");
}

// On a full disk the lyric is not found: no file, or a cut one, is left, and once there is room
// the next request fetches it.
TEST_F(LyricDownloader, ALyricThatCannotBeWrittenFailsAndIsFetchedOnceThereIsRoom)
{
    const QString name = QStringLiteral("Demo Band - Demo Tone 1.vlr");
    const SongInfoPtr song = songOf(QStringLiteral("Demo Band - Demo Tone 1"), 215.5);
    Recorder recorder;
    {
        // The wait belongs inside this block: the lyric is written after its answer has come, and
        // the limit must still hold then. Leaving the block lifts it for the second request.
        FileSizeLimit fullDisk(16);
        SongLyricDownLoadLogic::ShareInstance()->GetSongLyric(song, &recorder);
        ASSERT_TRUE(recorder.waitFor(1));
    }
    EXPECT_EQ(recorder.results[0].code, 2);
    EXPECT_TRUE(recorder.results[0].name.isNull());
    EXPECT_TRUE(QDir(fileengine::lyricPath()).isEmpty());

    SongLyricDownLoadLogic::ShareInstance()->GetSongLyric(song, &recorder);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.results[1].code, 0);
    EXPECT_EQ(lyricRequests(), 2);
    EXPECT_EQ(lyricFile(name), bytes(DemoLyrics::file(catalogue.songs()[0])));
}

// The downloader can be let go (at shutdown, or between tests) while a job still waits for its
// answer; the job then ends without it.
TEST_F(LyricDownloader, AJobThatEndsAfterItsDownloaderWasLetGoStillAnswersItsDelegate)
{
    CatalogueConfig::setServerConfig(
        {[] { return true; }, [](const QString&) { return QStringLiteral("http://127.0.0.1:1/"); }, {}, {}});
    Recorder recorder;
    auto job = SongLyricDownLoadLogic::ShareInstance()->GetSongLyric(
        songOf(QStringLiteral("Demo Band - Demo Tone 1"), 20), &recorder);
    // The test still holds the job and the recorder, so both outlive the downloader and the result
    // can be compared with the job returned above.
    SongLyricDownLoadLogic::reset(); // the last owner: the downloader is freed here
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.results[0].job, job);
    EXPECT_EQ(recorder.results[0].code, 2);
}

// With a chosen candidate the request carries its id instead of keyword and length, and the file
// is named after the candidate's singer and song, not after the song's own title "x - y".
TEST_F(LyricDownloader, AChosenCandidateIsFetchedByIdAndRecorded)
{
    Recorder recorder;
    LyricSearchContent chosen;
    chosen.lyricID = 2;
    chosen.singerName = QStringLiteral("A");
    chosen.songName = QStringLiteral("B");
    SongLyricDownLoadLogic::ShareInstance()->GetSongLyric(songOf(QStringLiteral("x - y"), 10), chosen, &recorder);
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.results[0].code, 0);
    EXPECT_EQ(recorder.results[0].name, QStringLiteral("A-B.vlr"));
    EXPECT_EQ(service.requestsTo(QString::fromLatin1(DemoLyrics::kPath))[0].rawQuery(), QByteArray("cmd=201&kid=2"));
    // The id is recorded for the file name regardless of case: "A-B.vlr" was stored, and "a-b.vlr"
    // finds it.
    EXPECT_EQ(VlrManager::vlrIdByVlrpath(QStringLiteral("a-b.vlr")), 2);
    const std::string expected = DemoLyrics::file(catalogue.songs()[1]);
    EXPECT_EQ(lyricFile(QStringLiteral("A-B.vlr")), QByteArray(expected.data(), qsizetype(expected.size())));
}

TEST_F(LyricDownloader, NamesFromTitlesStayInTheLyricsFolder)
{
    service.route("GET", QStringLiteral("/any/"),
                  FakeService::Reply::text(bytes(DemoLyrics::file(catalogue.songs()[0]))));
    CatalogueConfig::setServerConfig(
        {[] { return true; }, [this](const QString&) { return service.url(QStringLiteral("/any/")); }, {}, {}});
    Recorder recorder;
    LyricSearchContent chosen;
    chosen.singerName = QStringLiteral("../..");
    chosen.songName = QStringLiteral("/etc/passwd");
    SongLyricDownLoadLogic::ShareInstance()->GetSongLyric(songOf(QStringLiteral("AC/DC - ../Song"), 10), &recorder);
    // A null song is accepted here because the candidate supplies the name; without a candidate it
    // would give code 1.
    SongLyricDownLoadLogic::ShareInstance()->GetSongLyric(nullptr, chosen, &recorder);
    ASSERT_TRUE(recorder.waitFor(2));
    QStringList names;
    for (const Result& r : recorder.results) {
        EXPECT_EQ(r.code, 0);
        names << r.name;
    }
    // The two jobs may end in either order, so the names are sorted before they are compared.
    names.sort();
    // Each slash becomes an underscore while the dots stay: "../.." and "/etc/passwd" joined by
    // "-" give ".._..-_etc_passwd.vlr", a plain file name that no longer climbs out of the folder.
    EXPECT_EQ(names, (QStringList{QStringLiteral(".._..-_etc_passwd.vlr"), QStringLiteral("AC_DC - .._Song.vlr")}));
    // QDir::Hidden is needed because the first name begins with a dot, and a listing would
    // otherwise leave it out.
    EXPECT_EQ(QDir(fileengine::lyricPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/etc")));
}

// Answers handed to the job as an HTTP job's delegate reach its delegate at once: a lyric is kept
// and found, an empty answer is no lyric, and a body that is no lyric or a network error fail.
TEST_F(LyricDownloader, AnswersOfAnHttpJobReachTheDelegateAtOnce)
{
    const std::string demo = DemoLyrics::file(catalogue.songs()[0]);
    const QByteArray lyric(demo.data(), qsizetype(demo.size()));
    struct Case {
        const char* title;
        QByteArray body;
        bool networkError;
        int code;
    };
    const QList<Case> cases{
        {"Kept Song", lyric, false, 0},
        {"Empty Song", QByteArray(), false, 1},
        {"Garbled Song", QByteArray("not a lyric"), false, 2},
        {"Unreachable Song", QByteArray(), true, 2},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        // The job is built directly, with no chosen candidate and without being started, so the
        // calls below are its only source of an answer.
        auto job = std::make_shared<SongLyricDownLoadLogicThread>(songOf(c.title, 100), std::nullopt, &recorder);
        if (c.networkError)
            job->netError(QStringLiteral("timed out"), QStringLiteral("lyric"));
        else
            job->didReceiveData(c.body, QStringLiteral("lyric"));
        // There is no waitFor here on purpose: the result must already be there when the call
        // returns.
        ASSERT_EQ(recorder.results.size(), 1) << c.title;
        EXPECT_EQ(recorder.results[0].code, c.code) << c.title;
        EXPECT_EQ(recorder.results[0].name, c.code == 0 ? job->VlrPath() : QString()) << c.title;
        // For the failures both sides are empty: nothing may have been stored under the name the
        // job would have used.
        EXPECT_EQ(lyricFile(job->VlrPath()), c.code == 0 ? lyric : QByteArray()) << c.title;
    }
    EXPECT_EQ(lyricRequests(), 0);
}
