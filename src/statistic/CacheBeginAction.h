#pragma once

#include "statistic/UserActionRecord.h"

// A song download began: its media (kind, quality, bit rate, length, names, hash) and the pages
// it was started from.
class CacheBeginAction : public UserActionRecord {
public:
    QString mediaHash;
    QString singerName;
    QString fileName;
    QString fromSource; // null leaves the pair fo out
    quint32 mediaType = 0; // 1 audio, else video
    quint32 mediaBitRate = 0;
    quint32 mediaSize = 0; // held, not written
    qint32 mediaQuality = 0;
    quint32 mediaDuration = 0; // whole seconds

protected:
    QString renderLine(quint32 z) const override;
    // "&a=...&b=...&r=..." of the record.
    virtual QString head() const;
    // The media pairs from sty to sh.
    QString mediaPairs() const;
};
