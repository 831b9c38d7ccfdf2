#pragma once

#include <QByteArray>
#include <QString>

// An audio message sent to QQ: the link it plays, its title and description, and the JPEG bytes
// of its preview (may be empty).
struct QQAudioMessage {
    QString url;
    QString title;
    QString description;
    QByteArray previewImageData;
};
