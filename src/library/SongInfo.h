#pragma once

#include <QMutex>
#include <QString>

#include <memory>

// The one record that stands for a song everywhere: online, downloaded, shared-in or a song of
// the music library. Records are shared between threads (std::shared_ptr); each accessor reads or
// writes one field indivisibly, no lock spans several fields.
class SongInfo {
public:
    SongInfo() = default;
    virtual ~SongInfo() = default;

    QString fileExt() const { QMutexLocker l(&m_mutex); return m_fileExt; }
    void setFileExt(const QString& v) { QMutexLocker l(&m_mutex); m_fileExt = v; }

    quint16 bitrate() const { QMutexLocker l(&m_mutex); return m_bitrate; }
    void setBitrate(quint16 v) { QMutexLocker l(&m_mutex); m_bitrate = v; }

    QString musictitle() const { QMutexLocker l(&m_mutex); return m_musictitle; }
    void setMusictitle(const QString& v) { QMutexLocker l(&m_mutex); m_musictitle = v; }

    QString PYFirstLetter() const { QMutexLocker l(&m_mutex); return m_PYFirstLetter; }
    void setPYFirstLetter(const QString& v) { QMutexLocker l(&m_mutex); m_PYFirstLetter = v; }

private:
    mutable QMutex m_mutex;
    QString m_fileExt;
    quint16 m_bitrate = 0;
    QString m_musictitle;
    QString m_PYFirstLetter;
};

using SongInfoPtr = std::shared_ptr<SongInfo>;
