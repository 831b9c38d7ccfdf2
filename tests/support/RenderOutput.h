#pragma once

#include <QDebug>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

// The process's own folder for renders nobody asked to keep; removed with the process.
inline QTemporaryDir& unaskedRenders()
{
    static QTemporaryDir unasked;
    return unasked;
}

// The path under which a test saves a picture of what it shows, for a person to look at; the
// area is a folder that groups the pictures. They are kept only when asked for: under the folder
// that MUBIX_TEST_RENDERS names. Otherwise they are still saved (the save is part of what the
// tests run), into a temporary folder of the process that goes with it, so that neither the
// working folder nor the executables' folder gets files, and two runs never share one.
inline QString renderPath(const QString& area, const QString& fileName)
{
    const QString asked = qEnvironmentVariable("MUBIX_TEST_RENDERS");
    const QString folder = (asked.isEmpty() ? unaskedRenders().path() : asked) + u'/' + area;
    if (!QDir().mkpath(folder))
        qWarning() << "renderPath: the folder for renders cannot be made:" << folder;
    return folder + u'/' + fileName;
}
