/*
 * Answers the D-Bus root interface of a media player with constants: it cannot quit, be raised or
 * list tracks, and it announces no URI schemes or MIME types. It keeps no state, and its slots do
 * nothing.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

namespace platform {

// The org.mpris.MediaPlayer2 interface: who the player is and what it cannot do here.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRootAdaptor(QObject* parent)
        : QDBusAbstractAdaptor(parent)
    {
    }

    bool canQuit() const { return false; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("mubixHD"); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    // Clients may still call these whatever the properties say, so both exist as slots and change
    // nothing.
    void Raise() {}
    void Quit() {}
};

} // namespace platform
