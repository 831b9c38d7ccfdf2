/*
 * Checks the song record: how it renews its address for listening, download and collection, and
 * how it is built from or turned into dictionaries, table rows and catalogue replies.
 * TrackerDouble installs its functions in SongURLServices and a hand-moved clock, so a renewal
 * gets its quality, answer and time from the test. The double must therefore exist before the
 * record is renewed and outlive the call. The usual course is to make an online song, set the
 * fields that decide the case, renew, and compare the record with the requests noted by the
 * double.
 */
#include "library/ManageAllMusic.h"
#include "library/SongURLServices.h"
#include "platform/ManualClock.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the song tracker and the quality settings; records what was asked.
struct TrackerDouble {
    // The installed functions read these members at each call, so a test may change them after the
    // double has been made.
    int listenQuality = 2;
    int downloadQuality = 1;
    // An empty optional plays a tracker that gave no usable answer; tests reset or replace this
    // value.
    std::optional<QVariantMap> answer =
        QVariantMap{{"url", "http://t/new"}, {"timeLength", 200.0}, {"fileSize", 4000000},
                    {"bitRate", 128000},     {"extName", "mp3"},    {"isnew", 1}};
    int listenCalls = 0;
    int qualityReads = 0;
    QList<int> listenQualitiesAsked;
    QStringList downloadAsks;

    // The functions capture this object's address, so the double must stay where it was made. The
    // destructor installs an empty set again, so that no later call reaches a dead object.
    TrackerDouble()
    {
        SongURLServices s;
        s.tryListenSongInfo = [this](const SongInfo&, int quality) {
            ++listenCalls;
            listenQualitiesAsked << quality;
            return answer;
        };
        s.downloadSongInfo = [this](const QString& hash, bool mp3) {
            // Notes the request as hash and flag, for example "STD:1" for the standard hash asked
            // as mp3 and "STD:0" for the other form.
            downloadAsks << QStringLiteral("%1:%2").arg(hash).arg(mp3);
            return answer;
        };
        s.userTryListenQuality = [this] {
            ++qualityReads;
            return listenQuality;
        };
        s.downloadSongQuality = [this] { return downloadQuality; };
        SongURLServices::install(s);
        platform::Clock::setInstance(clock);
    }
    ~TrackerDouble()
    {
        SongURLServices::install({});
        platform::Clock::setInstance(nullptr);
    }
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
};

// Has no high-quality hash, and its duration of 180 shows whether an answer replaced it. The check
// time is unset, so a first renewal has to ask.
SongInfoPtr onlineSong()
{
    auto s = std::make_shared<SongInfo>();
    s->setStoreType(1);
    s->setStrFileHash(QStringLiteral("STD"));
    s->setDuration(180);
    return s;
}

} // namespace

TEST(SongInfo, NewRecordIsEmptyExceptChargeType)
{
    SongInfo s;
    EXPECT_EQ(s.chargeType(), 999);
    EXPECT_EQ(s.fileSize(), 0u);
    EXPECT_EQ(s.duration(), 0.0);
    EXPECT_TRUE(s.fileName().isNull());
    EXPECT_TRUE(s.songURLCheckTime().isNull());
    // QString tells null from empty: the page path of a new record is empty but set, while the
    // file name is null.
    EXPECT_FALSE(s.fromPagePath().isNull());
    EXPECT_TRUE(s.fromPagePath().isEmpty());
    MusicInfo m;
    EXPECT_EQ(m.chargeType(), 999);
}

// Filling a template by repeated arg() calls would take the "%1" or "%20" inside a value for a
// placeholder. The texts must come out unchanged and the fields after them must stay in place.
TEST(SongInfo, DescriptionKeepsPercentSignsOfTexts)
{
    SongInfo s;
    s.setFileName(QStringLiteral("50%1 off"));
    s.setFileSize(4096);
    s.setSongURL(QStringLiteral("http://h/a%20b.mp3"));
    const QString text = s.description();
    EXPECT_TRUE(text.startsWith(QStringLiteral("name=50%1 off size=4096 ext="))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" url=http://h/a%20b.mp3 "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" chargeType=999"))) << text.toStdString();
}

TEST(SongInfo, ListenRenewalFollowsTheAgeOfTheURL)
{
    TrackerDouble tracker;
    auto s = onlineSong();
    s->changeSongURLForListen();
    ASSERT_EQ(tracker.listenCalls, 1);
    EXPECT_EQ(s->songURL(), QStringLiteral("http://t/new"));
    EXPECT_EQ(s->urlFileType(), 2);
    EXPECT_EQ(s->downloadFileType(), 2);
    // The answer gives bits per second and the record keeps thousands: 128000 becomes 128. The m4a
    // size is not in the answer and is estimated at an eighth of the mp3's 4,000,000.
    EXPECT_EQ(s->bitrate(), 128);
    EXPECT_EQ(s->mp3FileSize(), 4000000u);
    EXPECT_EQ(s->m4aFileSize(), 500000u);
    EXPECT_EQ(s->fileExt(), QStringLiteral("mp3"));

    tracker.clock->advance(3540 * 1000);
    s->changeSongURLForListen();
    EXPECT_EQ(tracker.listenCalls, 1); // exactly 3540 s: still fresh
    // The age is now 3541 s, one second past the limit, and the same call asks again.
    tracker.clock->advance(1000);
    s->changeSongURLForListen();
    EXPECT_EQ(tracker.listenCalls, 2);
}

// A length of 0 or less leaves the duration of 180 alone, while 201.5 replaces it with its
// fraction kept. The bit rate is divided by 1000 as a whole number, so 999 gives 0.
TEST(SongInfo, ListenRenewalAnswerEdges)
{
    struct Case {
        QVariant timeLength, bitRate;
        double duration;
        int bitrate;
    } cases[] = {{0, 128000, 180, 128}, {-1, 999, 180, 0}, {201.5, 320000, 201.5, 320}};
    for (const Case& c : cases) {
        TrackerDouble tracker;
        tracker.answer = QVariantMap{{"url", "http://u"}, {"timeLength", c.timeLength}, {"bitRate", c.bitRate}};
        auto s = onlineSong();
        s->changeSongURLForListen();
        EXPECT_EQ(s->duration(), c.duration);
        EXPECT_EQ(s->bitrate(), c.bitrate);
    }
}

TEST(SongInfo, ListenQualityThreeWithoutHighQualityHashKeepsAFreshMp3URL)
{
    TrackerDouble tracker;
    tracker.listenQuality = 3;
    auto s = onlineSong();
    // The address is made fresh and of kind 2. Quality 3 without a high-quality hash falls back to
    // kind 2, so neither age nor kind is a reason to ask.
    s->setSongURL(QStringLiteral("http://t/old"));
    s->setUrlFileType(2);
    s->setSongURLCheckTime(QDateTime::fromMSecsSinceEpoch(tracker.clock->nowMs()));
    s->changeSongURLForListen();
    EXPECT_EQ(tracker.listenCalls, 0);
    s->setSuperMp3Hash(QStringLiteral("HQ"));
    // The clock has not moved, so the change of kind alone causes this request.
    s->changeSongURLForListen(); // now kind 3 differs from the URL's kind 2
    EXPECT_EQ(tracker.listenCalls, 1);
    EXPECT_EQ(s->urlFileType(), 3);
}

// The tracker is asked at the quality the renewal chose its kind by, read once for both: a
// setting that changes in between cannot give an address of another kind than the one recorded.
TEST(SongInfo, ListenRenewalAsksAtTheQualityItRead)
{
    for (const int quality : {1, 2, 3}) {
        TrackerDouble tracker;
        tracker.listenQuality = quality;
        const SongInfoPtr s = onlineSong();
        s->changeSongURLForListen();
        EXPECT_EQ(tracker.qualityReads, 1) << quality;
        // The song has no high-quality hash, yet with setting 3 the tracker is asked at 3: the
        // fallback touches the recorded kind, not the quality asked for.
        EXPECT_EQ(tracker.listenQualitiesAsked, QList<int>{quality});
    }
}

TEST(SongInfo, ListenRenewalAnnouncesTheRecord)
{
    TrackerDouble tracker;
    auto s = onlineSong();
    SongInfoPtr announced;
    SongInfoPtr object;
    // The callback writes to locals of this test, so it is removed by its token before they go.
    int token = platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("song_info_url_change"), this, [&](const QString&, const QVariantMap& info) {
            announced = info.value(QStringLiteral("song_info_url_change_param")).value<SongInfoPtr>();
            object = info.value(QStringLiteral("object")).value<SongInfoPtr>();
        });
    s->changeSongURLForListen();
    platform::NotificationCenter::defaultCenter()->removeObserver(token);
    // Shared pointers compare by address, so both entries must carry the very record that was
    // renewed, not a copy with equal fields.
    EXPECT_EQ(announced, s);
    EXPECT_EQ(object, s);
}

TEST(SongInfo, DownloadRenewalChoosesKindAndHash)
{
    // File types 1 to 3 decide by themselves, which the unused setting 9 shows. Type 0 follows the
    // setting: 2 gives kind 1, while 1 and the unknown 7 give kind 2. Type 5 also ignores the
    // setting and asks with the standard hash, giving kind 0.
    struct Case {
        int downloadFileType, setting;
        const char* asked;
        int kind;
    } cases[] = {{2, 9, "STD:1", 2}, {3, 9, "HQ:1", 3},  {1, 9, "STD:0", 1}, {0, 1, "STD:1", 2},
                 {0, 2, "STD:0", 1}, {0, 7, "STD:1", 2}, {5, 1, "STD:0", 0}};
    for (const Case& c : cases) {
        TrackerDouble tracker;
        tracker.downloadQuality = c.setting;
        auto s = onlineSong();
        s->setSuperMp3Hash(QStringLiteral("HQ"));
        s->setDownloadFileType(c.downloadFileType);
        s->setSongURL(QStringLiteral("/local/path.mp3")); // a local path always asks
        // The address is fresh and already of the expected kind, so only its being a local path
        // can cause the request.
        s->setSongURLCheckTime(QDateTime::fromMSecsSinceEpoch(tracker.clock->nowMs()));
        s->setUrlFileType(c.kind);
        s->changeSongURLForDownload();
        EXPECT_EQ(tracker.downloadAsks, QStringList{QLatin1String(c.asked)}) << c.downloadFileType;
        EXPECT_EQ(s->urlFileType(), c.kind);
        // For kind 3 the high-quality hash becomes the record's main hash, and the answer's size
        // goes to the high-quality size.
        if (c.kind == 3) {
            EXPECT_EQ(s->strFileHash(), QStringLiteral("HQ"));
            EXPECT_EQ(s->superMp3Size(), 4000000u);
        }
    }
}

TEST(SongInfo, DownloadRenewalWithoutAnswerLeavesRecordAndAnnounces)
{
    TrackerDouble tracker;
    tracker.answer.reset();
    auto s = onlineSong();
    int posts = 0;
    int token = platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("download_request_response_empty"), this, [&](const QString&, const QVariantMap&) { ++posts; });
    s->changeSongURLForDownload();
    s->changeSongURLForOfflineDownload();
    platform::NotificationCenter::defaultCenter()->removeObserver(token);
    // Of the two renewals without an answer only one posts the notification; both leave the
    // address null and the duration at 180.
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(s->songURL().isNull());
    EXPECT_EQ(s->duration(), 180.0);

    s->changeSongURLForCollect(); // goes on with an empty answer
    EXPECT_TRUE(s->songURL().isEmpty());
    EXPECT_EQ(s->urlFileType(), 2);
    // Collecting marks the record as checked even without an answer: the kind and the check time
    // are set although the address is empty.
    EXPECT_FALSE(s->songURLCheckTime().isNull());
}

TEST(SongInfo, PredicatesAndSingerName)
{
    SongInfo s;
    // With no local type set, the address prefix decides. A local type of 2 overrules the prefix,
    // and a local type of 1 makes even a plain path count as an iPod song.
    s.setSongURL(QStringLiteral("ipod-library://item/1"));
    EXPECT_TRUE(s.isIpod());
    s.setLocalType(2);
    EXPECT_FALSE(s.isIpod());
    s.setLocalType(1);
    s.setSongURL(QStringLiteral("/x"));
    EXPECT_TRUE(s.isIpod());

    // The singer is the part before the first " - ", so "A - B - C" gives "A". Without a separator
    // the whole title is used, and without a title the file name.
    struct Case {
        QString title, fileName, singer;
    } cases[] = {{QStringLiteral("A - B - C"), {}, QStringLiteral("A")},
                 {QStringLiteral("Plain"), {}, QStringLiteral("Plain")},
                 {QString(), QStringLiteral("file"), QStringLiteral("file")}};
    for (const Case& c : cases) {
        SongInfo t;
        t.setMusictitle(c.title);
        t.setFileName(c.fileName);
        EXPECT_EQ(t.singerName(), c.singer);
    }
}

TEST(SongInfo, DictionaryFormRoundTrip)
{
    SongInfo s;
    s.setFileName(QStringLiteral("name"));
    s.setFileSize(123);
    s.setMp3FileSize(456);
    s.setSongURL(QStringLiteral("/p.mp3"));
    s.setStoreType(2);
    s.setIsPrioritySong(true);
    s.setDuration(12.5);
    const QVariantMap d = s.ToDiction();
    // Unset texts are left out of the dictionary, and sizes are written as text. Reading back must
    // turn them into numbers again.
    EXPECT_FALSE(d.contains(QStringLiteral("strFileHash")));
    EXPECT_EQ(d.value(QStringLiteral("fileSize")), QStringLiteral("123"));
    SongInfo back;
    back.initWithDiction(d);
    EXPECT_EQ(back.fileName(), s.fileName());
    EXPECT_EQ(back.mp3FileSize(), 456u);
    EXPECT_EQ(back.storeType(), 2);
    EXPECT_TRUE(back.isPrioritySong());
    EXPECT_EQ(back.duration(), 12.5);
}

// Hashes are compared without regard to case, but the file types must agree as well. For type 3
// the high-quality hashes count, and two empty ones are not a match even though the standard
// hashes agree. Records without any hash fall back to the file name.
TEST(SongInfo, EqualityByKindAndHash)
{
    SongInfo a, b;
    a.setStrFileHash(QStringLiteral("abc"));
    b.setStrFileHash(QStringLiteral("ABC"));
    EXPECT_TRUE(a.isEqualTo(&b));
    b.setDownloadFileType(3);
    EXPECT_FALSE(a.isEqualTo(&b));
    a.setDownloadFileType(3);
    EXPECT_FALSE(a.isEqualTo(&b)); // both high-quality hashes empty
    SongInfo c, d;
    c.setFileName(QStringLiteral("same"));
    d.setFileName(QStringLiteral("same"));
    EXPECT_TRUE(c.isEqualTo(&d));
}

TEST(SongInfo, RecordFromAllMusicRow)
{
    // A null singer and the text "(null)" both mean no singer, so the title stays "B"; with a
    // singer and origin 0 it becomes "A - B". Origin 2 gives store type 1, the others 2. Without
    // an mp3 size the file size of 3,000,000 takes its place, and the m4a size becomes 1,048,576
    // although the row says 700.
    struct Case {
        QString singer;
        int origin;
        double mp3Size;
        QString title;
        int storeType;
        quint32 mp3, m4a;
    } cases[] = {
        {QString(), 0, 0, QStringLiteral("B"), 2, 3000000, 1048576},
        {QStringLiteral("(null)"), 0, 0, QStringLiteral("B"), 2, 3000000, 1048576},
        {QStringLiteral("A"), 0, 5000, QStringLiteral("A - B"), 2, 5000, 700},
        {QStringLiteral("A"), 2, 0, QStringLiteral("B"), 1, 3000000, 1048576},
        {QStringLiteral("A"), 1, 0, QStringLiteral("B"), 2, 3000000, 1048576},
    };
    for (const Case& c : cases) {
        ManageAllMusic row(QStringLiteral("B"), c.singer, {}, QStringLiteral("/p"), QStringLiteral("H"), 0, 10,
                           c.origin, 3000000, 0, c.mp3Size, 700, QStringLiteral("S"), 9);
        SongInfo s;
        s.copyFromManageAllMusic(&row);
        EXPECT_EQ(s.musictitle(), c.title);
        EXPECT_EQ(s.storeType(), c.storeType);
        EXPECT_EQ(s.mp3FileSize(), c.mp3);
        EXPECT_EQ(s.m4aFileSize(), c.m4a);
        EXPECT_EQ(s.songURL(), QStringLiteral("/p"));
        EXPECT_EQ(s.superMp3Size(), 9u);
    }
}

// A song of a catalogue reply is an online record named without its bracketed tail; numbers may
// come as texts, whole numbers are cut, and a missing m4a size is estimated from the mp3's.
TEST(SongInfo, CatalogueReplyReaderMakesAnOnlineRecord)
{
    // The first reply has its numbers mostly as numbers, the second as texts. An m4a size of 0 is
    // replaced by an eighth of the mp3's 4,000,000, while "123" is used as given. A name that is
    // nothing but the bracketed part is kept whole, since cutting it would leave no name.
    struct Case {
        QVariantMap reply;
        QString fileName;
        quint32 m4aSize;
        double duration;
    } cases[] = {
        {{{"filename", "Singer - Song【Live】"},
          {"hash", "H1"},
          {"size", 4000000},
          {"bitrate", 128},
          {"m4asize", 0},
          {"timelength", 215.9},
          {"320hash", "S"},
          {"320size", "9000000"},
          {"extname", "mp3"},
          {"owner", 7},
          {"mvhash", "M"},
          {"sqhash", "Q"},
          {"sqsize", 30000000}},
         "Singer - Song",
         500000,
         215},
        {{{"filename", "【Live】"}, {"size", "4000000"}, {"bitrate", "128"}, {"m4asize", "123"}, {"timelength", "200"}},
         "【Live】",
         123,
         200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        const SongInfoPtr s = SongInfo::songInfoWithDic_netResult1(c.reply);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->isOnline());
        EXPECT_EQ(s->songType(), 1);
        // The title from the net keeps the bracketed tail; only the file name and the music title
        // lose it.
        EXPECT_EQ(s->netTitle(), c.reply.value("filename").toString());
        EXPECT_EQ(s->fileName(), c.fileName);
        EXPECT_EQ(s->musictitle(), c.fileName);
        EXPECT_EQ(s->fileSize(), 4000000u);
        EXPECT_EQ(s->mp3FileSize(), 4000000u);
        EXPECT_EQ(s->bitrate(), 128);
        EXPECT_EQ(s->m4aFileSize(), c.m4aSize);
        EXPECT_EQ(s->duration(), c.duration);
        EXPECT_EQ(s->chargeType(), 999);
    }
    // The remaining fields occur only in the first reply, so they are checked outside the loop.
    // "9000000" comes as text and must still be read as a number.
    const SongInfoPtr full = SongInfo::songInfoWithDic_netResult1(cases[0].reply);
    EXPECT_EQ(full->strFileHash(), "H1");
    EXPECT_EQ(full->superMp3Hash(), "S");
    EXPECT_EQ(full->superMp3Size(), 9000000u);
    EXPECT_EQ(full->fileExt(), "mp3");
    EXPECT_EQ(full->ownerCount(), 7u);
    EXPECT_EQ(full->str_mvhash(), "M");
    EXPECT_EQ(full->sqHash(), "Q");
    EXPECT_EQ(full->sqSize(), 30000000u);
}
