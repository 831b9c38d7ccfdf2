#pragma once

#include <QMetaType>
#include <QString>

// A tip request: the text to show and how many seconds to show it. Posted as the "object" of
// "ALERT_INFO".
class alertinfo {
public:
    QString message() const { return m_message; }
    void setMessage(const QString& message) { m_message = message; }
    int sec() const { return m_sec; }
    void setSec(int sec) { m_sec = sec; }

private:
    QString m_message;
    int m_sec = 0;
};

Q_DECLARE_METATYPE(alertinfo)
