#pragma once

#include <QString>
#include <QVariantMap>

// One entry of the download log: the song's hash, names, bit rate, quality level, extension,
// size and the pages it came from. The file name and source keep characters outside printable
// ASCII as "\u" escapes, as the log servers read them.
class DownLoadMusicRecord {
public:
    virtual ~DownLoadMusicRecord() = default;

    QString hash;
    quint32 bitrate = 0;
    quint32 fb = 0; // quality level of the song
    QString ext;
    qint32 size = 0;
    quint32 flag = 1;

    void setFn(const QString& fileName);
    QString fn() const { return m_fn; }
    void setSource(const QString& source);
    QString source() const { return m_source; }

    // The entry's fields by their names; absent texts are left out.
    virtual QVariantMap properties() const;

private:
    QString m_fn;
    QString m_source;
};
