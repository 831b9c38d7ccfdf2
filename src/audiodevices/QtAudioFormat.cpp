/*
 * Carries over rate and channel count and fixes samples at 16-bit integers.
 */
#include "audiodevices/QtAudioFormat.h"

QAudioFormat toQtAudioFormat(const platform::PcmFormat& format)
{
    QAudioFormat qt;
    qt.setSampleRate(format.sampleRate);
    qt.setChannelCount(format.channels);
    qt.setSampleFormat(QAudioFormat::Int16);
    return qt;
}
