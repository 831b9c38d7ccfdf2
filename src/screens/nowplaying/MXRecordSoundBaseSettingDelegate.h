#pragma once

#include <QByteArray>

class MXRecordSound;

// Receives each recorded buffer of 16-bit mono sound at 8000 Hz, on the recorder's thread.
class MXRecordSoundBaseSettingDelegate {
public:
    virtual ~MXRecordSoundBaseSettingDelegate() = default;
    virtual void MXRecordSoundInputData(MXRecordSound* recorder, const QByteArray& data) = 0;
};
