#pragma once

#include "platform/AppBundle.h"

#include <QTemporaryDir>

// Points the application bundle at an empty folder for the life of the object: nothing of the
// bundle (the delivered server configuration among it) is copied into the home.
class EmptyBundle {
public:
    EmptyBundle() { platform::AppBundle::setOverride(m_dir.path()); }
    ~EmptyBundle() { platform::AppBundle::setOverride(QString()); }
    EmptyBundle(const EmptyBundle&) = delete;
    EmptyBundle& operator=(const EmptyBundle&) = delete;

private:
    QTemporaryDir m_dir;
};
