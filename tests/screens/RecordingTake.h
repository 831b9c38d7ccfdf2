#pragma once

#include "screens/nowplaying/RecordAudioBLL.h"
#include "screens/nowplaying/RecordAudioBLLDelegate.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

// What a file recorder tells its delegate at each recording's end, in order.
struct RecordingEnds : RecordAudioBLLDelegate {
    void RecordAudioBLLDidFinishRecording(RecordAudioBLL*, bool successfully) override { results.append(successfully); }
    QList<bool> results;
};

// A file recorder that tells its ends, and the path of a take in a folder of its own. The
// recorder goes first, before the delegate it tells.
struct RecordingTake {
    RecordingTake() { recorder.setDelegate(&ending); }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("take.m4a"));
    RecordingEnds ending;
    RecordAudioBLL recorder;
};
