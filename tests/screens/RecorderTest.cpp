/*
 * Feeds hand-made sample buffers to the recorder, so that buffer handling is checked without sound
 * hardware. A buffer goes from the recorder to its setting's delegate and, once a path is set,
 * into a file as raw samples; level metering is driven on a setting directly. The test of a
 * failing start runs only on a machine without an audio input.
 */
#include "platform/AudioDevices.h"
#include "platform/AudioSession.h"
#include "screens/nowplaying/MXRecordSound.h"
#include "screens/nowplaying/MXRecordSoundBaseSetting.h"
#include "screens/nowplaying/MXRecordSoundBaseSettingDelegate.h"
#include "support/AudioDevicesKnown.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Collector : MXRecordSoundBaseSettingDelegate {
    void MXRecordSoundInputData(MXRecordSound*, const QByteArray& data) override { buffers.append(data); }
    QList<QByteArray> buffers;
};

// One full buffer of a square wave: the samples alternate between -amplitude and amplitude, so
// their mean magnitude equals their peak.
QByteArray tone(qint16 amplitude)
{
    QByteArray bytes(MXRecordSound::kFrameSize, '\0');
    auto* samples = reinterpret_cast<qint16*>(bytes.data());
    for (int i = 0; i < MXRecordSound::kFrameSize / 2; ++i)
        samples[i] = qint16(i % 2 ? amplitude : -amplitude);
    return bytes;
}

} // namespace

TEST(Recorder, WithoutAnInputDeviceStartFailsAndStaysIdle)
{
    ASSERT_TRUE(audioDevicesKnown());
    if (platform::AudioDevices::instance().hasDefaultInput())
        GTEST_SKIP() << "this machine has an audio input";
    MXRecordSound recorder;
    EXPECT_EQ(recorder.start(), MXRecordSound::kNoInputDevice);
    EXPECT_EQ(recorder.recordState(), MXRecordSound::Idle);
    EXPECT_FALSE(recorder.isRunning());
    EXPECT_EQ(recorder.stop(), MXRecordSound::kNoError);
}

// Setting the input up asks the audio session for recording first, with or without a device.
TEST(Recorder, SettingUpTheInputAsksTheSessionForRecording)
{
    const auto session = platform::AudioSession::sharedInstance();
    // Another category is set first, so the check below passes only if start changes it.
    session->setCategory(QStringLiteral("AVAudioSessionCategoryPlayback"));
    MXRecordSound recorder;
    recorder.start();
    EXPECT_EQ(session->category(), QStringLiteral("AVAudioSessionCategoryRecord"));
    recorder.stop();
    // The session is shared by the process, so the category must not stay behind for later tests.
    session->reset();
}

TEST(Recorder, BuffersReachTheDelegateAndTheFile)
{
    QTemporaryDir dir;
    MXRecordSound recorder;
    Collector collector;
    recorder.setting()->setDelegate(&collector);
    recorder.inputBuffer(tone(1000));
    recorder.inputBuffer(QByteArray()); // an empty buffer is ignored
    EXPECT_EQ(collector.buffers.size(), 1);

    const QString path = dir.filePath(QStringLiteral("take.pcm"));
    recorder.setting()->setSavePatch(path);
    // Not recording: each buffer is written as it comes; the first write makes the file.
    recorder.inputBuffer(tone(1000));
    recorder.inputBuffer(tone(2000));
    // One buffer came before the path was set and two after it; the empty one is not counted.
    EXPECT_EQ(collector.buffers.size(), 3);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), tone(1000) + tone(2000)) << "nothing kept from before the file was named";
}

TEST(Recorder, LevelsAreMeasuredOnlyWhenAskedAndRunning)
{
    MXRecordSound recorder;
    recorder.inputBuffer(tone(16384));
    EXPECT_EQ(recorder.getLeLevelMetering(0), (std::pair<float, float>{0, 0}));
    MXRecordSoundBaseSetting setting;
    setting.setEnableLevelMetering(true);
    setting.AQInputCallback(&recorder, tone(16384));
    const auto [average, peak] = setting.lastLevel();
    // Half of full scale is 20 * log10(16384 / 32768) = -6.02 dB, and a square wave has its
    // average at its peak.
    EXPECT_NEAR(peak, -6.02, 0.01);
    EXPECT_NEAR(average, -6.02, 0.01);
}
