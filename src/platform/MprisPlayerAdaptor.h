#pragma once

#include <QDBusAbstractAdaptor>
#include <QVariantMap>

namespace platform {

// The org.mpris.MediaPlayer2.Player interface: play controls in, now-playing information out.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(bool CanGoNext READ canControl)
    Q_PROPERTY(bool CanGoPrevious READ canControl)
    Q_PROPERTY(bool CanPlay READ canControl)
    Q_PROPERTY(bool CanPause READ canControl)
    Q_PROPERTY(bool CanSeek READ cannot)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayerAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}

    QString playbackStatus() const;
    // xesam:title, xesam:artist, mpris:length (microseconds), mpris:artUrl and mpris:trackid.
    QVariantMap metadata() const;
    bool canControl() const { return true; }
    bool cannot() const { return false; }

public slots:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
};

} // namespace platform
