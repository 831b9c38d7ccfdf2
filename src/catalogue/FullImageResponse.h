#pragma once

#include <QString>
#include <QStringList>

// The older full-size singer picture reply.
struct FullImageResponse {
    qint32 status = 0; // 1 success
    QString error;     // set for status 0
    QString singer;    // set for status 1
    QStringList urls;

    QString debugDescription() const
    {
        QString joined;
        for (const QString& url : urls)
            joined += url + u'|';
        return QStringLiteral("status=%1 error=%2 singer=%3 urls=%4")
            .arg(QString::number(status), error, singer, joined);
    }
};
