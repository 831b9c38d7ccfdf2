#include "library/LibraryRebuild.h"

#include "library/LibraryLog.h"
#include "platform/AppHome.h"
#include "platform/PropertyList.h"

#include <QFile>
#include <QHash>
#include <QMutex>

namespace {

const QString kRelistingKey = QStringLiteral("RelistDownloadedSongs");
const QString kNoticeKey = QStringLiteral("TellTheUser");

// Guards the read, change and write of the file, and the debts that could not be written, by the
// file's path (a home of its own has a file of its own).
QMutex g_rebuildLock;
QHash<QString, LibraryRebuild::Debts> g_unwrittenDebts;

LibraryRebuild::Debts readOwed(const QString& path)
{
    if (const auto held = g_unwrittenDebts.constFind(path); held != g_unwrittenDebts.constEnd())
        return *held;
    if (!QFile::exists(path))
        return {};
    QString error;
    const QVariantMap stored = platform::PropertyList::read(path, &error).toMap();
    if (stored.isEmpty()) {
        // The file is there only while something is owed: owing both again costs a second look
        // at the folder and one notice too many at worst.
        qCWarning(lcLibrary) << "the record of a library rebuild cannot be read, so all of it is owed:" << path
                             << error;
        return LibraryRebuild::Debt::Relisting | LibraryRebuild::Debt::Notice;
    }
    LibraryRebuild::Debts debts;
    debts.setFlag(LibraryRebuild::Debt::Relisting, stored.value(kRelistingKey).toBool());
    debts.setFlag(LibraryRebuild::Debt::Notice, stored.value(kNoticeKey).toBool());
    return debts;
}

void writeOwed(const QString& path, LibraryRebuild::Debts debts)
{
    QString error;
    bool written = false;
    if (!debts) {
        written = !QFile::exists(path) || QFile::remove(path);
        if (!written)
            error = QStringLiteral("it cannot be removed");
    } else {
        written =
            platform::PropertyList::write(path,
                                          QVariantMap{{kRelistingKey, debts.testFlag(LibraryRebuild::Debt::Relisting)},
                                                      {kNoticeKey, debts.testFlag(LibraryRebuild::Debt::Notice)}},
                                          &error);
    }
    if (written) {
        g_unwrittenDebts.remove(path);
        return;
    }
    qCWarning(lcLibrary) << "the record of a library rebuild cannot be written; this run keeps it:" << path << error;
    g_unwrittenDebts.insert(path, debts);
}

} // namespace

QString LibraryRebuild::path() { return platform::AppHome::documentsPath() + QStringLiteral("/LibraryRebuild.plist"); }

LibraryRebuild::Debts LibraryRebuild::owed()
{
    QMutexLocker l(&g_rebuildLock);
    return readOwed(path());
}

void LibraryRebuild::setOwed(Debts debts)
{
    QMutexLocker l(&g_rebuildLock);
    writeOwed(path(), debts);
}

void LibraryRebuild::paid(Debt debt)
{
    QMutexLocker l(&g_rebuildLock);
    const QString file = path();
    const Debts owed = readOwed(file);
    if (owed.testFlag(debt))
        writeOwed(file, owed & ~Debts(debt));
}
