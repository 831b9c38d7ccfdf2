#pragma once

#include <QString>

// The rights server's answer to a download-right ask: the status byte (144 allowed, 143 and
// 145 refused or failed), the downloads left and the text to show.
struct AskForDownLoadRep {
    quint32 status = 0;
    quint32 restDownloadCount = 0;
    QString tip;

    QString description() const
    {
        return QStringLiteral("status:%1  restDownloadCount:%2  tip:%3").arg(status).arg(restDownloadCount).arg(tip);
    }
};
