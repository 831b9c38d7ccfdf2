#pragma once

#include "platform/AppHome.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <unistd.h>

// Points the application home at a fresh temporary folder for the life of the object.
//
// A death test's child runs the test again, from its fixture's home up to its death, and never
// removes that home. So each home names itself, with the process that made it, in the environment
// the child inherits; a home made in another process (the child) is made inside it, and goes when
// the test's own home goes.
class TempHome {
public:
    TempHome()
        : m_outer(qgetenv(kVariable))
        , m_dir(folderTemplate(m_outer))
    {
        qputenv(kVariable, QByteArray::number(::getpid()) + ':' + QFile::encodeName(m_dir.path()));
        platform::AppHome::setOverride(m_dir.path());
        platform::AppHome::ensureBaseFolders();
    }
    ~TempHome()
    {
        platform::AppHome::setOverride(QString());
        if (m_outer.isEmpty())
            qunsetenv(kVariable);
        else
            qputenv(kVariable, m_outer);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }

private:
    static constexpr const char* kVariable = "MUBIX_TEST_HOME";

    // Inside the home of the process that started this one, if any; else in the temporary folder.
    static QString folderTemplate(const QByteArray& outer)
    {
        const int colon = outer.indexOf(':');
        if (colon > 0 && outer.left(colon).toLong() != ::getpid()) {
            const QString made = QFile::decodeName(outer.mid(colon + 1));
            if (QDir(made).exists())
                return made + QStringLiteral("/child-XXXXXX");
        }
        const QString name = QCoreApplication::applicationName();
        return QDir::tempPath() + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("qt_temp") : name) + QStringLiteral("-XXXXXX");
    }

    QByteArray m_outer;
    QTemporaryDir m_dir;
};
