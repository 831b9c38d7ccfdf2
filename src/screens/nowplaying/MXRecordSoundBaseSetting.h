#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>
#include <utility>

class MXRecordSound;
class MXRecordSoundBaseSettingDelegate;

// What a recorder does with each filled buffer: hands the bytes to the delegate and, when a file
// is named, appends them to it in steps of a little over 10 KiB (and the rest once the recorder
// has left the recording state). The start, stop and pause points are for subclasses.
class MXRecordSoundBaseSetting {
public:
    static constexpr qsizetype kFlushBytes = 10240;

    virtual ~MXRecordSoundBaseSetting() = default;

    MXRecordSoundBaseSettingDelegate* delegate() const { return m_delegate; }
    void setDelegate(MXRecordSoundBaseSettingDelegate* delegate) { m_delegate = delegate; }
    QString savePatch() const { return m_savePatch; }
    void setSavePatch(const QString& path) { m_savePatch = path; }
    bool enableLevelMetering() const { return m_enableLevelMetering; }
    void setEnableLevelMetering(bool on) { m_enableLevelMetering = on; }

    // One filled buffer of the recorder.
    virtual void AQInputCallback(MXRecordSound* recorder, const QByteArray& buffer);
    virtual void callInputDataDelegate(const QByteArray& buffer, MXRecordSound* sender);
    virtual void onAudioQueueInit(MXRecordSound* recorder);
    virtual void onClearaudioQueue(MXRecordSound* recorder);
    virtual void preStartRecord(MXRecordSound*) {}
    virtual void onStartRecord(MXRecordSound*) {}
    virtual void preStopRecord(MXRecordSound*) {}
    virtual void onStopRecord(MXRecordSound*) {}
    virtual void prePauseRecord(MXRecordSound*) {}
    virtual void onPauseRecord(MXRecordSound*) {}

    // Average and peak power of the last buffer in decibels; (0, 0) before the first.
    std::pair<float, float> lastLevel() const;

private:
    void measure(const QByteArray& buffer);

    QByteArray m_buffData;
    MXRecordSoundBaseSettingDelegate* m_delegate = nullptr;
    QString m_savePatch;
    bool m_enableLevelMetering = false;
    mutable std::mutex m_levelMutex;
    std::pair<float, float> m_level{0, 0};
};
