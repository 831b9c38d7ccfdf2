#pragma once

#include <QDebug>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The folder of the renders nobody asked to keep: a temporary folder of the test process the run
// started, which goes with it. Its death tests' children run the tests' bodies in processes of
// their own that end with _Exit, so a folder they made would outlive the run; the process names
// its folder in the environment they inherit, and they save into it. The main of the tests makes
// it before any test runs, so that it exists before a child is started.
inline QString unaskedRenderFolder()
{
    static std::unique_ptr<QTemporaryDir> made;
    static const QString folder = [] {
        const QByteArray variable("MUBIX_TEST_RENDERS_OF_RUN");
        const QString parents = qEnvironmentVariable(variable.constData());
        if (!parents.isEmpty())
            return parents;
        made = std::make_unique<QTemporaryDir>();
        qputenv(variable.constData(), made->path().toLocal8Bit());
        return made->path();
    }();
    return folder;
}

// The path under which a test saves a picture of what it shows, for a person to look at; the
// area is a folder that groups the pictures. They are kept only when asked for: under the folder
// that MUBIX_TEST_RENDERS names. Otherwise they are still saved (the save is part of what the
// tests run), into the run's temporary folder above, so that neither the working folder nor the
// executables' folder gets files, and two runs never share one.
inline QString renderPath(const QString& area, const QString& fileName)
{
    const QString asked = qEnvironmentVariable("MUBIX_TEST_RENDERS");
    const QString folder = (asked.isEmpty() ? unaskedRenderFolder() : asked) + u'/' + area;
    if (!QDir().mkpath(folder))
        qWarning() << "renderPath: the folder for renders cannot be made:" << folder;
    return folder + u'/' + fileName;
}
