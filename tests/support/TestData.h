#pragma once

#include <QCoreApplication>
#include <QString>

// The data files of a test area, linked by the build beside the test executables.
inline QString testDataPath(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/" MUBIX_TEST_AREA "/") + name;
}

// The checkout's README, linked by the build beside the test data.
inline QString readmePath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/data/README.md"); }
