/*
 * Feeds playback positions to the play log by posting progress notifications, and collects the
 * records it posts in return. The record is built from the engine's current song, so that song is
 * set before the first progress post.
 */
#include "QueueFixture.h"

#include "playback/PlayRecords.h"

using PlayLog = QueueFixture;

TEST_F(PlayLog, OneRecordOnceASongPassesTwentySeconds)
{
    QList<QVariantMap> logs;
    platform::NotificationCenter::defaultCenter()->addObserver(
        "send_play_log", &logs, [&](const QString&, const QVariantMap& info) { logs << info.value("object").toMap(); });
    PlayRecords::instance();
    auto s = song("tune");
    s->setStoreType(1);
    s->setBitrate(320);
    s->setFileExt("mp3");
    s->setFileSize(9000);
    engine.setCurPlaySongInfo(s);
    auto progress = [](double at) {
        platform::NotificationCenter::defaultCenter()->post("PLAY_PROGRSS",
                                                            {{"CurDuration", at}, {"TotalDuration", 200.0}});
    };
    // Six positions give one record: 1 and 19 are too early, and once a record is sent the song's
    // mark holds back the rest. Its pt of 20 shows that it was not taken at 25 or 60.
    for (double at : {1.0, 19.0, 20.0, 20.7, 25.0, 60.0})
        progress(at);
    ASSERT_EQ(logs.size(), 1);
    const QVariantMap r = logs[0];
    EXPECT_EQ(r.value("hash").toString(), "hash-tune");
    EXPECT_EQ(r.value("fn").toString(), "tune");
    EXPECT_EQ(r.value("fb").toInt(), 3);
    EXPECT_EQ(r.value("pt").toInt(), 20);
    EXPECT_EQ(r.value("stream").toInt(), 3);
    EXPECT_EQ(r.value("flag").toInt(), 1);

    // Played again from the start, the engine clears the mark and the song logs again.
    s->setHadSendPlayLog(false);
    progress(21);
    EXPECT_EQ(logs.size(), 2);
    // The observer writes to the local list, so it must be removed before the list goes out of
    // scope.
    platform::NotificationCenter::defaultCenter()->removeObserver(&logs);
    PlayRecords::reset();
}
