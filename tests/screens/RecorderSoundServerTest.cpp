#include "screens/nowplaying/AudioOutput.h"
#include "screens/nowplaying/MXRecordSound.h"
#include "screens/nowplaying/MXRecordSoundBaseSetting.h"
#include "screens/nowplaying/MXRecordSoundBaseSettingDelegate.h"
#include "screens/nowplaying/SampleGenerator.h"
#include "support/ChildTestRun.h"
#include "support/DecodedAudio.h"
#include "support/OwnSoundServer.h"
#include "support/ProcessEvents.h"
#include "RecordingTake.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>

namespace {

constexpr const char* kServerPid = "MUBIX_TEST_SOUND_SERVER_PID";
// What a call of the main thread may take while the sound server does not answer: it asks the
// audio thread and goes on. Far above what it takes; far below a wait for the server.
constexpr qint64 kCallsBoundMs = 1000;

// A 440 Hz tone of 16-bit mono samples at 8000 Hz, at a quarter of full scale.
struct ToneMaker : SampleGenerator {
    int generateSamples(QByteArray& buffer) override
    {
        auto* out = reinterpret_cast<qint16*>(buffer.data());
        for (qsizetype i = 0; i < buffer.size() / 2; ++i, ++n)
            out[i] = qint16(std::lround(8192 * std::sin(2 * M_PI * 440 * double(n) / 8000.0)));
        return 0;
    }
    qint64 n = 0;
};

// Counts the recorder's buffers, and those that carry the tone (silence is all zeros).
struct HeardBuffers : MXRecordSoundBaseSettingDelegate {
    void MXRecordSoundInputData(MXRecordSound*, const QByteArray& data) override
    {
        ++buffers;
        const auto* samples = reinterpret_cast<const qint16*>(data.constData());
        int peak = 0;
        for (qsizetype i = 0; i < data.size() / 2; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        if (peak > 2000)
            ++loud;
    }
    int buffers = 0;
    int loud = 0;
};

template <typename Body> qint64 msTaken(Body body)
{
    QElapsedTimer timer;
    timer.start();
    body();
    return timer.elapsed();
}

} // namespace

// The recorders and the sample output with a live sound server (a null sink, whose monitor is the
// default input), then with that server stopped (SIGSTOP), then answering again. Run by the test
// below in a process whose sound client meets that server alone.
TEST(RecorderSoundServer, DISABLED_Child)
{
    const pid_t server = pid_t(qEnvironmentVariableIntValue(kServerPid));
    ASSERT_GT(server, 0);
    HeardBuffers heard;
    MXRecordSound recorder;
    recorder.setting()->setDelegate(&heard);
    AudioOutput output;
    output.setSampleDelegate(std::make_shared<ToneMaker>());
    ASSERT_EQ(recorder.start(), MXRecordSound::kNoError);
    ASSERT_TRUE(output.start());
    EXPECT_TRUE(processEventsUntil([&] { return heard.loud >= 8; }, 20000))
        << heard.buffers << " buffers recorded, " << heard.loud << " of them with the tone played";

    RecordingTake recording;
    RecordAudioBLL& file = recording.recorder;
    ASSERT_TRUE(file.StartRecord(recording.path));
    processEventsUntil([] { return false; }, 1500);
    file.EndRecord();
    EXPECT_EQ(recording.ending.results, QList<bool>{true});
    const Decoded take = decode(recording.path);
    EXPECT_EQ(take.codec, "aac");
    EXPECT_GT(take.samples, 8000 / 2) << "a second and a half recorded, less the input's start";

    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    const qint64 ms = msTaken([&] {
        recorder.pause();
        recorder.start();
        recorder.stop();
        recorder.start();
        output.start();
        file.StartRecord(recording.dir.filePath(QStringLiteral("held.m4a")));
        file.EndRecord();
        {
            MXRecordSound another;
            another.start();
            AudioOutput played;
            played.start();
        }
        recorder.stop();
    });
    EXPECT_LT(ms, kCallsBoundMs) << "the main thread waited for the stopped sound server";
    EXPECT_EQ(recording.ending.results, (QList<bool>{true, true}));
    processEventsUntil([] { return false; }, 500);

    // Answering again, the server records and plays for the recorder again.
    ASSERT_EQ(::kill(server, SIGCONT), 0);
    heard = HeardBuffers();
    ASSERT_EQ(recorder.start(), MXRecordSound::kNoError);
    EXPECT_TRUE(processEventsUntil([&] { return heard.loud >= 8; }, 20000))
        << heard.buffers << " buffers recorded, " << heard.loud << " of them with the tone played";
    recorder.stop();
}

TEST(RecorderSoundServer, RecordsPlaysAndNeverWaitsForAStoppedServer)
{
    ASSERT_TRUE(OwnSoundServer::installed()) << "pulseaudio and pactl: scripts/setup.sh installs them";
    // Before the server takes this process's environment for the child's.
    leaveTheShardToThisProcess();
    OwnSoundServer server;
    ASSERT_TRUE(server.up()) << "the test's sound server did not answer";
    QProcessEnvironment environment = server.environment();
    environment.insert(QString::fromLatin1(kServerPid), QString::number(server.pid()));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=RecorderSoundServer.DISABLED_Child"});
    const bool ended = child.waitForFinished(90000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const std::string out = child.readAll().toStdString();
    ASSERT_TRUE(ended) << "the recorder's process was held for 90 s:\n" << out;
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << "the child ran no test:\n" << out;
}
