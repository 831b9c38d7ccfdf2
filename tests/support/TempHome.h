#pragma once

#include "platform/AppHome.h"

#include <QDir>
#include <QTemporaryDir>

// Points the application home at a fresh temporary folder for the life of the object.
class TempHome {
public:
    TempHome()
    {
        platform::AppHome::setOverride(m_dir.path());
        platform::AppHome::ensureBaseFolders();
    }
    ~TempHome() { platform::AppHome::setOverride(QString()); }

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};
