#pragma once

#include <QMetaType>
#include <QString>

// A tip request: the text to show, how many seconds to show it, and a flag that one sender sets
// and nothing reads. Posted as the "object" of "ALERT_INFO"; nothing observes that notification.
class alertinfo {
public:
    QString message() const { return m_message; }
    void setMessage(const QString& message) { m_message = message; }
    int sec() const { return m_sec; }
    void setSec(int sec) { m_sec = sec; }
    char isChangePoint() const { return m_isChangePoint; }
    void setIsChangePoint(char flag) { m_isChangePoint = flag; }

private:
    QString m_message;
    int m_sec = 0;
    char m_isChangePoint = 0;
};

Q_DECLARE_METATYPE(alertinfo)
