#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace platform {

// The org.mpris.MediaPlayer2.Player interface: play controls in, now-playing information and the
// position of the song out. Times on the bus are microseconds.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(bool CanGoNext READ canControl)
    Q_PROPERTY(bool CanGoPrevious READ canControl)
    Q_PROPERTY(bool CanPlay READ canControl)
    Q_PROPERTY(bool CanPause READ canControl)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayerAdaptor(QObject* parent)
        : QDBusAbstractAdaptor(parent)
    {
    }

    // The track id of a song: an object path made from its stable id, or the "no track" path.
    static QDBusObjectPath trackPath(const QString& trackId);

    QString playbackStatus() const;
    // mpris:trackid, xesam:title, xesam:artist, mpris:length (microseconds) and mpris:artUrl.
    QVariantMap metadata() const;
    qlonglong position() const;
    // Songs play at their own speed only.
    double rate() const { return 1.0; }
    void setRate(double) {}
    double volume() const;
    void setVolume(double volume);
    bool canControl() const { return true; }
    bool canSeek() const;

public slots:
    void Play();
    void Pause();
    void PlayPause();
    // Pauses and moves back to the start of the song where it can seek.
    void Stop();
    void Next();
    void Previous();
    // Moves by offset microseconds; past the end of the song plays the next one. Nothing while
    // the song cannot seek.
    void Seek(qlonglong offset);
    // Moves to position microseconds of the song named by trackId; ignored for another song or a
    // position outside the song.
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    // Opening addresses from outside is not offered (no URI schemes are announced).
    void OpenUri(const QString&) {}

signals:
    void Seeked(qlonglong position);
};

} // namespace platform
