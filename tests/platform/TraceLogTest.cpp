#include "platform/PlatformLog.h"
#include "platform/TraceLog.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QStringList g_terminal; // what reached the handler before the trace log's: the terminal's lines

void terminal(QtMsgType, const QMessageLogContext&, const QString& message) { g_terminal << message; }

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The child's run: 0 when the lines went where they should, else the number of the check that
// failed.
int traceLogRun(bool writable)
{
    const QString path = platform::TraceLog::path();
    if (writable) {
        QDir().mkpath(QFileInfo(path).path());
        QFile last(path);
        if (!last.open(QIODevice::WriteOnly) || last.write("the last start's line\n") < 0)
            return 1;
    } else {
        // The Logs folder cannot be made: a file stands where its parent would be.
        QDir(platform::AppHome::libraryPath()).removeRecursively();
        QFile blocker(platform::AppHome::libraryPath());
        if (!blocker.open(QIODevice::WriteOnly))
            return 1;
    }
    qInstallMessageHandler(terminal);
    if (platform::TraceLog::open() != writable)
        return 2;
    g_terminal.clear();
    qCInfo(lcTrace, "a trace line");
    qCWarning(lcPlatform, "a warning");
    const QStringList onTerminal = writable ? QStringList{QStringLiteral("a warning")}
                                            : QStringList{QStringLiteral("a trace line"), QStringLiteral("a warning")};
    if (g_terminal != onTerminal)
        return 3;
    if (read(path).contains(" a trace line\n") != writable)
        return 4;
    if (writable && read(path + QStringLiteral(".1")) != "the last start's line\n")
        return 5;
    return 0;
}

} // namespace

// Once the trace log is open, trace lines go to its file and not to the terminal, while warnings
// still do; the last start's file is kept beside it. Where the file cannot be made the trace lines
// stay on the terminal. Each case runs in a child: the handler stays for the rest of a process.
TEST(TraceLog, TraceLinesGoToTheFileAndWarningsStayOnTheTerminal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "a home that takes the file" : "a home where the file cannot be made");
        // The child ends without destructors: its home goes by hand.
        EXPECT_EXIT(
            {
                TempHome home;
                const int failed = traceLogRun(writable);
                QDir(home.path()).removeRecursively();
                std::_Exit(failed);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
