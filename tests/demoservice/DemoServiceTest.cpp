/*
 * Checks the demo service over HTTP from two sides: raw requests whose replies are inspected byte
 * by byte, and the application's own client classes pointed at the service. The raw side signs a
 * lookup, follows the address in the reply, downloads the MP3 and runs it through FFmpeg to
 * compare sound, tags and length with the catalogue. The client side needs a set-up first: a
 * temporary home, a connected environment and a host override, all in place before a client is
 * used and undone afterwards. The catalogue of the shared service supplies the expected values for
 * both.
 */
#include "SharedDemoService.h"
#include "ToneSongMaker.h"

#include "account/SongOpBLL.h"
#include "account/ThreeBigHttpDao.h"
#include "account/UserRightHttpDao.h"
#include "foundation/MXCommonTools.h"
#include "foundation/NSDataMD5.h"
#include "foundation/NSStringMD5.h"
#include "foundation/fileengine.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpException.h"
#include "settings/HttpSharedQueue.h"
#include "settings/MXConfigure.h"
#include "settings/ServiceEnvironment.h"
#include "settings/ServiceHost.h"
#include "settings/SingerNameMgr.h"
#include "support/OffMain.h"
#include "support/ProcessEvents.h"
#include "support/TempHome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <memory>
#include <thread>

namespace {

// The shared demo service.
class DemoServiceTest : public ::testing::Test {
protected:
    static DemoService& service() { return sharedDemoService(); }
    static const DemoCatalogue& catalogue() { return service().catalogue(); }
    static QString base() { return QString::fromStdString(catalogue().baseUrl()); }

    // Takes a full address, checks that it lies on the demo host and asks for the rest of it
    // there. The check doesn't stop the test, so a foreign address is reported and its tail is
    // still requested from the demo host. The result is false when no answer came, which is why
    // callers assert it before they read it.
    static httplib::Result get(const std::string& url, const httplib::Headers& headers = {})
    {
        const std::string prefix = catalogue().baseUrl();
        EXPECT_EQ(url.compare(0, prefix.size(), prefix), 0) << url;
        httplib::Client client(prefix);
        return client.Get(url.substr(prefix.size()), headers);
    }

    // The values go into the query as they are, without escaping, which suits hex hashes and keys.
    // An empty hash or key leaves its parameter present but empty.
    static std::string trackerUrl(const std::string& cmd, const std::string& hash, const std::string& key)
    {
        return catalogue().url("/i/") + "?cmd=" + cmd + "&pid=3&authType=1&hash=" + hash + "&key=" + key + "&uid=";
    }
    // The key a lookup must carry is the MD5 of the hash text followed by a fixed suffix. An empty
    // hash therefore still has a well-formed key.
    static std::string signature(const std::string& hash)
    {
        return NSStringMD5::md5(QString::fromStdString(hash) + "vormelt").toStdString();
    }
};

// The application's own clients against the service: configuration, region check, singer library.
class DemoServiceClient : public DemoServiceTest {
protected:
    struct Connected : ServiceEnvironment {
        bool isNetConnected() const override { return true; }
        bool isOffline() const override { return false; }
        bool isUseWifi() const override { return true; }
    };

    void SetUp() override
    {
        fileengine::InitPath();
        ConfigProtocol::resetCache();
        ServiceEnvironment::setInstance(std::make_shared<Connected>());
        ServiceHost::setOverride(base());
        MXConfigure::reset();
        CdnProtocol::reset();
    }
    // The name list and the request queue end first, while the override and the environment still
    // hold, so that work in progress doesn't meet the default host. The caches are cleared last,
    // leaving nothing of the demo host for the next test.
    void TearDown() override
    {
        SingerNameMgr::reset();
        HttpSharedQueue::shutdown();
        ServiceHost::setOverride(QString());
        ServiceEnvironment::setInstance(nullptr);
        MXConfigure::reset();
        CdnProtocol::reset();
        ConfigProtocol::resetCache();
    }

    // As a member it exists before SetUp resolves the paths and outlives TearDown.
    TempHome home;
};

TEST_F(DemoServiceClient, ConfigurationDocumentServesEveryServiceFromTheDemoHost)
{
    const auto config = CdnProtocol::cndprotocol();
    bool available = false;
    // The version calls come before the path call, which reports whether a configuration is
    // available. The lambda writes to a local by reference that is read right after, so this
    // relies on offMain returning once the work has ended.
    offMain([&] {
        config->LoclCDNConfigVer();
        config->CDNConfigVer();
        available = config->CDNConfigPath();
    });
    ASSERT_TRUE(available);
    EXPECT_EQ(config->CDNConfigVer(), catalogue().configVersion());
    EXPECT_EQ(config->LoclCDNConfigVer(), catalogue().configVersion());
    EXPECT_TRUE(QFile::exists(home.file("Documents/config.xml")));

    ASSERT_FALSE(DemoCatalogue::servicePaths().empty()) << "the services of the application's config.xml";
    for (const auto& service : DemoCatalogue::servicePaths()) {
        SCOPED_TRACE(service.key);
        const QString key = QString::fromStdString(service.key);
        const QString url = base() + QString::fromStdString(service.path);
        EXPECT_EQ(config->getValueForKey(key), url);
        // A service is listed with a cdn address, a src address, both or neither; a missing one
        // must read as empty rather than fall back to the other.
        EXPECT_EQ(config->getcdnUrlForKey(key), service.cdn ? url : QString());
        EXPECT_EQ(config->getsrcUrlForKey(key), service.src ? url : QString());
    }
    EXPECT_EQ(config->getValueForKey("songurl"), base() + "/i/");
    const CdnInfo region = config->allUrlDict().value("chinaip");
    EXPECT_EQ(region.var, base() + "/check/isCn");
    EXPECT_EQ(region.cdnDict.value("backup"), region.var);
    EXPECT_EQ(config->TimeOutDate(), 15);

    int answer = 0;
    offMain([&] { answer = MXCommonTools::isChinaUserHttpRequest(region.var); });
    EXPECT_EQ(answer, MXConfigure::Inside) << "inside the region";
}

TEST_F(DemoServiceClient, SingerLibraryFillsTheClientsNameList)
{
    auto names = SingerNameMgr::singerNameMgr();
    // The version and the names arrive through the event loop, so each is waited for; the asserts
    // stop the test if the wait runs out.
    ASSERT_TRUE(processEventsUntil([] { return ConfigProtocol::getSingerVersion() == 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return names->hasSinger("demo band"); }));
    EXPECT_TRUE(names->hasSingerByFileName("Demo Trio - Demo Tone 3"));

    const auto current = get(catalogue().url("/new/app/i/singer.php") + "?cmd=107&libver=1");
    ASSERT_TRUE(current);
    // rfind from position 0 matches at the start alone, so this says that the body begins with a
    // status object.
    EXPECT_EQ(current->body.rfind("{\"status", 0), 0u) << "nothing newer than version 1";
}

// The MP3 in bytes: stream kind, tags, length and decoded samples.
struct Decoded {
    AVCodecID codec = AV_CODEC_ID_NONE;
    std::string title, artist;
    double seconds = 0;
    int64_t samples = 0;
    float peak = 0;
};

// Any failure returns what was filled so far; the defaults left in the rest then fail the caller's
// expectations.
Decoded decode(const std::string& bytes)
{
    av_log_set_level(AV_LOG_ERROR);
    Decoded result;
    QTemporaryFile file;
    if (!file.open() || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        return result;
    // Closing flushes the bytes before FFmpeg opens the file by name. The file itself stays until
    // the QTemporaryFile goes.
    file.close();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.fileName().toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return result;
    // The guard holds the address of the local pointer, because FFmpeg's closing function takes
    // that and nulls it. It is set up after the open succeeded, as a failed open frees the context
    // itself.
    std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closeFormat(&format, avformat_close_input);
    // With exactly one stream, every packet read below belongs to the decoder, so none needs its
    // stream index checked. An embedded cover picture would count as a second stream and be
    // rejected.
    if (avformat_find_stream_info(format, nullptr) < 0 || format->nb_streams != 1)
        return result;
    const AVCodecParameters* params = format->streams[0]->codecpar;
    result.codec = params->codec_id;
    if (const AVDictionaryEntry* e = av_dict_get(format->metadata, "title", nullptr, 0))
        result.title = e->value;
    if (const AVDictionaryEntry* e = av_dict_get(format->metadata, "artist", nullptr, 0))
        result.artist = e->value;
    // FFmpeg counts the duration in millionths of a second: 24000000 gives 24.0.
    result.seconds = double(format->duration) / AV_TIME_BASE;

    const AVCodec* codec = avcodec_find_decoder(params->codec_id);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    std::unique_ptr<AVCodecContext*, void (*)(AVCodecContext**)> freeDec(&dec, avcodec_free_context);
    avcodec_parameters_to_context(dec, params);
    if (avcodec_open2(dec, codec, nullptr) < 0)
        return result;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes frames until the decoder wants more input or has ended. Samples are counted per
    // channel, so mono and stereo give the same length. The peak looks at the first channel and at
    // planar floats alone; another sample format leaves it 0.
    const auto drain = [&] {
        while (avcodec_receive_frame(dec, frame) == 0) {
            result.samples += frame->nb_samples;
            const auto* data = reinterpret_cast<const float*>(frame->data[0]);
            for (int i = 0; dec->sample_fmt == AV_SAMPLE_FMT_FLTP && i < frame->nb_samples; ++i)
                result.peak = std::max(result.peak, std::fabs(data[i]));
        }
    };
    while (av_read_frame(format, packet) == 0) {
        avcodec_send_packet(dec, packet);
        av_packet_unref(packet);
        drain();
    }
    // A null packet tells the decoder that the input has ended, so that it gives out the frames it
    // still holds. It accepts no packets after that.
    avcodec_send_packet(dec, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    return result;
}

TEST_F(DemoServiceTest, SignedLookupGivesAFileThatDownloadsInRangesAndDecodesAsMp3)
{
    ASSERT_FALSE(catalogue().songs().empty());
    for (const DemoSong& song : catalogue().songs()) {
        SCOPED_TRACE(song.title);
        const auto lookup = get(trackerUrl("4", song.hash, signature(song.hash)));
        ASSERT_TRUE(lookup);
        EXPECT_LT(lookup->body.size(), 1024u) << "the client reads the first 1024 bytes only";
        const QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(lookup->body)).object();
        // toInt gives 0 for a value that isn't a number, so a status in quotes would fail here.
        EXPECT_EQ(reply.value("status").toInt(), 1);
        EXPECT_EQ(reply.value("extName").toString(), QStringLiteral("mp3"));
        EXPECT_EQ(reply.value("bitRate").toInt(), 128000);
        const double seconds = reply.value("timeLength").toDouble();
        EXPECT_TRUE(seconds >= 20 && seconds <= 40) << seconds;
        EXPECT_TRUE(reply.contains("isnew"));

        const auto whole = get(reply.value("url").toString().toStdString());
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->status, 200);
        EXPECT_EQ(whole->get_header_value("Content-Type"), "audio/mpeg");
        EXPECT_EQ(qint64(whole->body.size()), reply.value("fileSize").toInteger());
        EXPECT_EQ(QString::fromStdString(song.hash), NSDataMD5::md5(QByteArray::fromStdString(whole->body)))
            << "the hash names the content";

        // Both ends of a byte range are included: 1000 to 1999 is 1000 bytes, the same as
        // substr(1000, 1000).
        const auto part = get(reply.value("url").toString().toStdString(), {{"Range", "bytes=1000-1999"}});
        ASSERT_TRUE(part);
        EXPECT_EQ(part->status, 206);
        EXPECT_EQ(part->body, whole->body.substr(1000, 1000));

        const Decoded decoded = decode(whole->body);
        EXPECT_EQ(decoded.codec, AV_CODEC_ID_MP3);
        EXPECT_EQ(decoded.title, song.title);
        EXPECT_EQ(decoded.artist, song.singer);
        EXPECT_NEAR(decoded.seconds, seconds, 0.5);
        // The length is measured a second time from the sound itself, at 44100 samples a second: a
        // song of 24 s needs about 1058400 samples. A right header over cut-off audio would fail
        // here.
        EXPECT_NEAR(double(decoded.samples) / 44100, seconds, 0.5);
        EXPECT_GT(decoded.peak, 0.1f) << "tones, not silence";
    }
}

TEST(ToneSongMaker, SameNotesGiveTheSameBytes)
{
    DemoSong song;
    song.notes = {60, 64};
    song.noteSeconds = 0.2;
    const std::string first = ToneSongMaker().make(song);
    EXPECT_FALSE(first.empty());
    // A new maker is used each time, so no state of the first run can explain equal bytes.
    EXPECT_EQ(ToneSongMaker().make(song), first) << "a song's hash must not change between runs";
}

TEST_F(DemoServiceTest, SmallFileCommandAnswersTheSameFile)
{
    const std::string hash = catalogue().songs().front().hash;
    const auto small = get(trackerUrl("3", hash, signature(hash)));
    const auto mp3 = get(trackerUrl("4", hash, signature(hash)));
    ASSERT_TRUE(small && mp3);
    EXPECT_EQ(small->body, mp3->body);
}

TEST_F(DemoServiceTest, UnsignedOrUnknownLookupsAreRefused)
{
    const std::string hash = catalogue().songs().front().hash;
    const std::string unknown(32, 'a');
    struct Case {
        const char* what;
        std::string hash, key;
    };
    // Each case breaks one thing. The wrong key is a valid signature, but of another hash; the
    // unknown and the empty hash are signed correctly, so their refusal can't be put down to the
    // key.
    for (const Case& c : {Case{"wrong key", hash, signature(unknown)}, Case{"no key", hash, ""},
                          Case{"unknown hash", unknown, signature(unknown)}, Case{"no hash", "", signature("")}}) {
        const auto refused = get(trackerUrl("4", c.hash, c.key));
        ASSERT_TRUE(refused) << c.what;
        EXPECT_EQ(refused->body, "{\"status\":\"0\"}") << c.what;
    }
    // An unknown name, a known song without its extension, and a known song reached through a
    // parent folder: none may give a file.
    for (const std::string& path : {"/songs/" + unknown + ".mp3", "/songs/" + hash, "/songs/../" + hash + ".mp3"}) {
        const auto missing = get(catalogue().url(path));
        ASSERT_TRUE(missing) << path;
        EXPECT_EQ(missing->status, 404) << path;
    }
}

TEST_F(DemoServiceClient, RightsAndChargeTypesComeFromTheDemoService)
{
    QString server, failure;
    UserRightInfo rights;
    // The configuration is loaded first because the rights address is expected to come from it.
    // The exception is caught inside the lambda and carried out as text, so that it is reported by
    // an expectation on the test's own thread.
    offMain([&] {
        const auto config = CdnProtocol::cndprotocol();
        config->LoclCDNConfigVer();
        config->CDNConfigVer();
        config->CDNConfigPath();
        server = UserRightHttpDao::host_url();
        NetUserInfo diamond;
        diamond.userVIPType = 1;
        try {
            rights = UserRightHttpDao().getUserRightThrowHttpExceptionWithUserInfo(diamond, {});
        } catch (const HttpException& e) {
            failure = e.reason();
        }
    });
    EXPECT_EQ(server, base() + "/userright");
    EXPECT_EQ(failure, QString());
    EXPECT_TRUE(rights.isFromNet);
    EXPECT_EQ(rights.maxDownloadQuality, 4u);

    // Every second song of the catalogue is charged.
    ThreeBigHttpDao::setAddress(base() + "/QueryNameInfo.asp");
    // The songs carry nothing but their hash, so the charge type has to be found by it. Both start
    // alike, and the first two of the catalogue cover one free and one charged song.
    QList<SongInfoPtr> songs;
    for (size_t i = 0; i < 2; ++i) {
        auto song = std::make_shared<SongInfo>();
        song->setStrFileHash(QString::fromStdString(catalogue().songs().at(i).hash));
        songs << song;
    }
    offMain([&] { SongOpBLL().checkSongChargeTypeWithUnKnSongs(songs); });
    EXPECT_EQ(songs[0]->chargeType(), 0);
    EXPECT_EQ(songs[1]->chargeType(), 1);
    // TearDown doesn't touch this address, so the test clears it itself. The checks above are
    // expectations, not asserts, so a failed one still reaches this line.
    ThreeBigHttpDao::setAddress(QString());
}

} // namespace
