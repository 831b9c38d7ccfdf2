#include "platform/TraceLog.h"

#include "platform/AppHome.h"
#include "platform/PlatformLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(lcTrace, "mubix.trace")

namespace platform {

namespace {

QMutex g_lock;
QFile* g_file = nullptr; // open for the rest of the process once set; never closed
QtMessageHandler g_previous = nullptr;
bool g_full = false;

// False when the line is not the file's to take.
bool writeTrace(const QString& message)
{
    QMutexLocker hold(&g_lock);
    if (!g_file)
        return false;
    if (g_full)
        return true;
    QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + message.toUtf8() + '\n';
    if (g_file->size() + line.size() > TraceLog::kMaxBytes) {
        g_full = true;
        line = "the trace log is full; the lines after this one are dropped\n";
    }
    // One write for each line: a line written is in the file however the process ends. A line the
    // file did not take goes to the terminal instead.
    const bool written = g_file->write(line) == line.size() && g_file->flush();
    return written || g_full;
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const bool trace = (type == QtDebugMsg || type == QtInfoMsg) && context.category
        && std::strcmp(context.category, lcTrace().categoryName()) == 0;
    if (trace && writeTrace(message))
        return;
    g_previous(type, context, message);
}

} // namespace

QString TraceLog::path() { return AppHome::libraryPath() + QStringLiteral("/Logs/trace.log"); }

bool TraceLog::open()
{
    const QString file = path();
    QDir().mkpath(QFileInfo(file).path());
    QFile::remove(file + QStringLiteral(".1"));
    QFile::rename(file, file + QStringLiteral(".1"));
    auto opened = std::make_unique<QFile>(file);
    if (!opened->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcPlatform) << "trace lines stay on the terminal:" << file << "cannot be written,"
                              << opened->errorString();
        return false;
    }
    QMutexLocker hold(&g_lock);
    if (g_file)
        return true;
    g_file = opened.release();
    g_previous = qInstallMessageHandler(handle);
    return true;
}

} // namespace platform
