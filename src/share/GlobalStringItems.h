#pragma once

#include <QString>

// A share text and a singer name kept for the whole process. Made on first use (safely from any
// thread); its fields are read and written on the main thread.
class GlobalStringItems {
public:
    static GlobalStringItems* globalStringItems();

    QString gShareContent() const { return m_gShareContent; }
    void setGShareContent(const QString& text) { m_gShareContent = text; }
    QString gSingerName() const { return m_gSingerName; }
    void setGSingerName(const QString& name) { m_gSingerName = name; }

private:
    QString m_gShareContent;
    QString m_gSingerName;
};
