/*
 * Runs one recording at a time: StartRecord() builds a recorder on a fresh input source and keeps
 * it, EndRecord() stops it, and the recorder's finish handler passes the outcome to the delegate.
 * The source comes from a factory shared by all instances and guarded by a mutex.
 */
#include "screens/nowplaying/RecordAudioBLL.h"

#include "platform/AudioSession.h"
#include "screens/nowplaying/AudioInputSource.h"
#include "screens/nowplaying/AudioRecorder.h"
#include "screens/nowplaying/NowPlayingLog.h"
#include "screens/nowplaying/RecordAudioBLLDelegate.h"

#include <QFile>
#include <QMutex>

namespace {

QMutex g_factoryMutex;
RecordAudioBLL::SourceFactory g_sourceFactory;

std::unique_ptr<RecordInputSource> makeSource()
{
    QMutexLocker lock(&g_factoryMutex);
    // The factory runs with the mutex held, so it must not call setSourceFactory() itself.
    if (g_sourceFactory)
        return g_sourceFactory();
    return std::make_unique<AudioInputSource>();
}

} // namespace

RecordAudioBLL::RecordAudioBLL() = default;

RecordAudioBLL::~RecordAudioBLL()
{
    // Cleared first, so that a finish reported while the recorder is torn down does not reach the
    // delegate.
    m_delegate = nullptr;
    m_recorder.reset();
}

void RecordAudioBLL::setSourceFactory(SourceFactory factory)
{
    QMutexLocker lock(&g_factoryMutex);
    g_sourceFactory = std::move(factory);
}

bool RecordAudioBLL::StartRecord(const QString& path)
{
    // Set before anything can fail, so patch() names the last path asked for even when no
    // recording started.
    m_patch = path;
    platform::AudioSession::sharedInstance()->setCategory(QStringLiteral("AVAudioSessionCategoryRecord"));
    if (QFile::exists(path) && !QFile::remove(path))
        qCWarning(lcNowPlaying) << "cannot replace the recording" << path;
    m_recorder.reset();
    auto recorder = std::make_unique<AudioRecorder>(path, AudioRecorder::Settings{}, makeSource());
    recorder->setFinishHandler(
        [this](AudioRecorder* finished, bool successfully) { audioRecorderDidFinishRecording(finished, successfully); });
    if (!recorder->prepareToRecord())
        return false;
    recorder->setMeteringEnabled(true);
    if (!recorder->record()) {
        qCWarning(lcNowPlaying) << "recording to" << path << "did not start";
        return false;
    }
    // Kept only once it records. After a failure m_recorder stays null and EndRecord() does
    // nothing.
    m_recorder = std::move(recorder);
    return true;
}

void RecordAudioBLL::EndRecord()
{
    if (m_recorder)
        m_recorder->stop();
}

void RecordAudioBLL::LevelTimerCallBack()
{
    if (m_recorder)
        m_recorder->updateMeters();
}

void RecordAudioBLL::audioRecorderDidFinishRecording(AudioRecorder*, bool successfully)
{
    qCInfo(lcNowPlaying) << "record end";
    if (m_delegate)
        m_delegate->RecordAudioBLLDidFinishRecording(this, successfully);
}
