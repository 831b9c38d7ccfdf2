#pragma once

#include "platform/PcmFormat.h"

#include <QAudioFormat>

// Qt Multimedia's description of the application's sound format.
QAudioFormat toQtAudioFormat(const platform::PcmFormat& format);
