/*
 * Tests recording to a file and rendering of generated samples, for the most part without sound
 * hardware. A scripted source takes the place of the audio input: the recorder gives it a consumer
 * at the start, and the test pushes PCM blocks through it and then reads levels, delegate results
 * and the decoded file. The output side calls the render callback directly with a small buffer.
 * Two tests use the machine's real device list and skip themselves where a device exists.
 */
#include "platform/AudioDevices.h"
#include "screens/nowplaying/AudioOutput.h"
#include "screens/nowplaying/AudioRecorder.h"
#include "screens/nowplaying/SampleGenerator.h"
#include "support/AudioDevicesKnown.h"
#include "support/DecodedAudio.h"
#include "support/LogCapture.h"
#include "RecordingTake.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sound handed over by the test, as the audio input would on the main thread.
class ScriptedSource : public RecordInputSource {
public:
    explicit ScriptedSource(int& starts)
        : m_starts(starts)
    {
    }
    bool start(Consumer consumer) override
    {
        ++m_starts;
        m_consumer = std::move(consumer);
        return true;
    }
    // Dropping the consumer turns any later push into a no-op.
    void stop() override { m_consumer = nullptr; }
    // Calls the consumer directly, so the block has been handed over by the time this returns.
    void push(const QByteArray& pcm)
    {
        if (m_consumer)
            m_consumer(pcm);
    }

private:
    int& m_starts; // kept by the test: a recorder that cannot start deletes its source
    Consumer m_consumer;
};

// A 440 Hz tone of 16-bit mono samples at 8000 Hz.
QByteArray sineTone(int samples, double amplitude)
{
    // Two bytes a sample: 1000 samples make 2000 bytes.
    QByteArray bytes(samples * 2, '\0');
    auto* out = reinterpret_cast<qint16*>(bytes.data());
    for (int i = 0; i < samples; ++i)
        out[i] = qint16(std::lround(amplitude * std::sin(2 * M_PI * 440 * i / 8000.0)));
    return bytes;
}

class FileRecorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder owns the source it is given; the fixture keeps a plain pointer to push
        // through, valid only while that source lives.
        RecordAudioBLL::setSourceFactory([this] {
            auto made = std::make_unique<ScriptedSource>(sourceStarts);
            source = made.get();
            return made;
        });
        path = dir.filePath(QStringLiteral("take.m4a"));
    }
    // The factory captures this fixture, so it must be cleared before the fixture is destroyed.
    void TearDown() override { RecordAudioBLL::setSourceFactory({}); }

    QTemporaryDir dir;
    QString path;
    ScriptedSource* source = nullptr;
    int sourceStarts = 0;
    RecordingEnds ending;
};

} // namespace

TEST_F(FileRecorder, RecordsTheInputAsAacAndTellsTheDelegateAtTheEnd)
{
    LogCapture log("mubix.nowplaying");
    // A file already at the path must give way to the new take, which is decoded at the end.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older take");
    old.close();

    RecordAudioBLL recorder;
    recorder.setDelegate(&ending);
    ASSERT_TRUE(recorder.StartRecord(path));
    EXPECT_EQ(recorder.patch(), path);
    EXPECT_EQ(sourceStarts, 1);
    for (int block = 0; block < 8; ++block)
        source->push(sineTone(1000, 16384)); // one second in blocks of 125 ms
    recorder.LevelTimerCallBack();
    // The peak is 16384 of 32768, a half, and 20·log10(0.5) is -6.02 dB. A sine's RMS is its peak
    // divided by √2, another 3.01 dB down, hence -9.03 for the average.
    EXPECT_NEAR(recorder.recorder()->peakPower(), -6.02, 0.05);
    EXPECT_NEAR(recorder.recorder()->averagePower(), -9.03, 0.05);
    EXPECT_TRUE(ending.results.isEmpty());

    recorder.EndRecord();
    EXPECT_EQ(ending.results, QList<bool>{true});
    EXPECT_EQ(log.linesWith({"record end"}).size(), 1);
    const Decoded d = decode(path);
    EXPECT_EQ(d.codec, "aac");
    EXPECT_EQ(d.sampleRate, 8000);
    EXPECT_EQ(d.channels, 1);
    // An AAC frame holds 1024 samples, so two frames either way allow 5952 to 10048.
    EXPECT_NEAR(double(d.samples), 8000.0, 1024.0 * 2) << "one second, give or take the encoder's padding";

    recorder.EndRecord();
    EXPECT_EQ(ending.results.size(), 1) << "a stopped recording ends once";
}

TEST_F(FileRecorder, AFileThatCannotBeMadeStartsNothing)
{
    RecordAudioBLL recorder;
    recorder.setDelegate(&ending);
    // The folder "missing" was never made, so the file cannot be created. The input must then stay
    // unstarted, and ending the recording must tell the delegate nothing.
    EXPECT_FALSE(recorder.StartRecord(dir.filePath(QStringLiteral("missing/take.m4a"))));
    EXPECT_EQ(sourceStarts, 0);
    recorder.EndRecord();
    EXPECT_TRUE(ending.results.isEmpty());
}

// Uses no fixture, so no scripted source is installed and the recorder meets the machine's own
// devices.
TEST(FileRecorderDevice, WithoutAnInputDeviceNoRecordingStartsAndNoFileIsLeft)
{
    ASSERT_TRUE(audioDevicesKnown());
    if (platform::AudioDevices::instance().hasDefaultInput())
        GTEST_SKIP() << "this machine has an audio input";
    RecordingTake take;
    EXPECT_FALSE(take.recorder.StartRecord(take.path));
    EXPECT_FALSE(QFile::exists(take.path));
    take.recorder.EndRecord();
    EXPECT_TRUE(take.ending.results.isEmpty());
}

namespace {

// A ramp of 16-bit samples, or a failure status.
struct Ramp : SampleGenerator {
    // Fills the buffer even when the status reports a failure, so silence after a failure has to
    // come from the output itself.
    int generateSamples(QByteArray& buffer) override
    {
        auto* out = reinterpret_cast<qint16*>(buffer.data());
        for (qsizetype i = 0; i < buffer.size() / 2; ++i)
            out[i] = qint16(next++);
        return status;
    }
    // Runs on across calls: three samples give 1, 2, 3 and the next three 4, 5, 6.
    int next = 1;
    int status = 0;
};

} // namespace

TEST(SampleOutput, RendersTheGeneratorsSamplesAndSilenceWhenItFails)
{
    AudioOutput output;
    EXPECT_EQ(output.audioFormat().sampleRate, 8000);
    // Seven bytes hold three 16-bit mono frames and one byte over. That last 'x' must survive,
    // which shows nothing is written past the last whole frame.
    QByteArray data(7, 'x');
    EXPECT_EQ(output.playCallback(data.data(), data.size()), 6) << "whole frames only";
    EXPECT_EQ(data, QByteArray(6, '\0') + 'x') << "silence without a generator";

    auto ramp = std::make_shared<Ramp>();
    output.setSampleDelegate(ramp);
    output.playCallback(data.data(), 6);
    const auto* samples = reinterpret_cast<const qint16*>(data.constData());
    EXPECT_EQ((QList<qint16>{samples[0], samples[1], samples[2]}), (QList<qint16>{1, 2, 3}));

    // The ramp now writes 4, 5, 6 and reports failure; the zeros expected show that those samples
    // are discarded.
    ramp->status = -50;
    output.playCallback(data.data(), 6);
    EXPECT_EQ(data.left(6), QByteArray(6, '\0'));
}

TEST(SampleOutput, WithoutAnOutputDeviceStartFailsAndTheProcessGoesOn)
{
    ASSERT_TRUE(audioDevicesKnown());
    if (!platform::AudioDevices::instance().defaultOutput().isEmpty())
        GTEST_SKIP() << "this machine has an audio output";
    LogCapture log("mubix.nowplaying");
    AudioOutput output;
    // With a generator in place, the absent device is what makes the start fail.
    output.setSampleDelegate(std::make_shared<Ramp>());
    EXPECT_FALSE(output.start());
    EXPECT_FALSE(output.isStarted());
    EXPECT_EQ(log.linesWith({"AudioComponentFindNext"}).size(), 1);
}
