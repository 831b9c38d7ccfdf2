/*
 * Checks how MXCommonTools builds a song record from a file hash and how it recognises a music
 * library item by its asset URL. The first test points the service host at a local fake service,
 * then compares the record with the reply given and with the request received. The second moves
 * the default music library to a temporary folder and asks about URLs that differ slightly or lead
 * outside it. Both change process-wide state, which their last lines put back.
 */
#include "AudioFiles.h"

#include "catalogue/DownLoadUrlProtocol.h"
#include "foundation/MXCommonTools.h"
#include "library/DeviceMusicLibrary.h"
#include "library/SongInfo.h"
#include "library/SongURLServices.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/ServiceHost.h"
#include "support/FakeService.h"
#include "support/OffMain.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

// A record of a file hash takes the length, size and bit rate that the song tracker gives for the
// hash's mp3 file; without an answer it still names the song; a null hash asks nothing.
TEST(SongRecordBuilders, RecordOfAFileHashTakesTheTrackersFigures)
{
    TempHome home;
    FakeService service;
    ServiceHost::setOverride(service.baseUrl());
    CdnProtocol::reset();
    ConfigProtocol::resetCache();
    DownLoadUrlProtocol::installSongURLServices();
    struct Case {
        const char* reply;
        double duration;
        quint32 size;
        // The record counts in thousands of what the reply gives: 128000 becomes 128.
        int bitrate;
    } cases[] = {
        {R"({"status":1,"url":"http://x/a.mp3","timeLength":215.5,"fileSize":4000000,"bitRate":128000})", 215.5,
         4000000, 128},
        {R"({"status":"0"})", 0, 0, 0}, // refused
    };
    // The refused reply must still give a record, named and hashed from the arguments, with its
    // three figures at zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        FakeService::Reply reply = FakeService::Reply::json(c.reply);
        reply.headers.insert("Connection", "close");
        service.route(QStringLiteral("GET"), QStringLiteral("/i/"), reply);
        const SongInfoPtr s = offMain([] {
            return MXCommonTools::createSongInfoFromFileHash(QStringLiteral("ABCDEF"), QStringLiteral("Singer - Song"));
        });
        ASSERT_TRUE(s);
        EXPECT_EQ(s->fileName(), QStringLiteral("Singer - Song"));
        EXPECT_EQ(s->strFileHash(), QStringLiteral("ABCDEF"));
        EXPECT_EQ(s->duration(), c.duration);
        EXPECT_EQ(s->fileSize(), c.size);
        EXPECT_EQ(s->bitrate(), c.bitrate);
        // Requests of earlier passes are still in the list, so the last one belongs to this pass.
        const FakeService::Request asked = service.requestsTo(QStringLiteral("/i/")).last();
        EXPECT_EQ(asked.query.value(QStringLiteral("cmd")), QStringLiteral("4")); // the mp3 file
        EXPECT_EQ(asked.query.value(QStringLiteral("hash")), QStringLiteral("ABCDEF"));
    }
    // The loop has already left requests behind, so only an unchanged count shows that the null
    // hash sent none.
    const qsizetype asked = service.requestsTo(QStringLiteral("/i/")).size();
    EXPECT_FALSE(MXCommonTools::createSongInfoFromFileHash(QString(), QStringLiteral("x")));
    EXPECT_EQ(service.requestsTo(QStringLiteral("/i/")).size(), asked);
    SongURLServices::install({});
    ServiceHost::setOverride(QString());
}

// Only an item of the music library answers to its asset URL, and only to exactly that text.
TEST(SongRecordBuilders, DeviceLibraryItemsAreKnownByTheirAssetURL)
{
    TempHome home;
    const QString music = home.file(QStringLiteral("Music"));
    const auto library = DeviceMusicLibrary::defaultMediaLibrary();
    // The folder is kept here because the default library outlives the test.
    const QString before = library->musicFolder();
    library->setMusicFolder(music);
    makeTaggedMp3(music + QStringLiteral("/album/a.mp3"), QStringLiteral("A"), QStringLiteral("S"));
    // This file is tagged like the first, so only its place outside the music folder can make it
    // unknown.
    makeTaggedMp3(home.file(QStringLiteral("Other/b.mp3")), QStringLiteral("B"), QStringLiteral("S"));
    const QString a = DeviceMusicLibrary::assetURLForPath(music + QStringLiteral("/album/a.mp3"));
    struct Case {
        QString url;
        bool known;
    } cases[] = {{a, true},
                 {a.toUpper(), false},
                 {a + QLatin1Char(' '), false},
                 {DeviceMusicLibrary::assetURLForPath(home.file(QStringLiteral("Other/b.mp3"))), false},
                 {QString(), false}};
    for (const Case& c : cases)
        EXPECT_EQ(MXCommonTools::isIpodMusicExist(c.url), c.known) << c.url.toStdString();
    library->setMusicFolder(before);
}
