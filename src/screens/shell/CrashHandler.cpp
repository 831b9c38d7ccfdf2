#include "screens/shell/CrashHandler.h"

#include "platform/AppHome.h"
#include "platform/KeptFile.h"
#include "screens/shell/ShellLog.h"
#include "settings/ConfigProtocol.h"

#include <QFile>

#include <csignal>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

#include <cxxabi.h>

namespace {

// Set up at install time so that the handlers allocate nothing.
char g_reportPath[4096] = {};
std::terminate_handler g_previousTerminate = nullptr;

// How long a crash waits for the settings writer to put the files still queued in place: the
// values were stored in memory and answered as saved.
constexpr int kSettingsWaitMs = 2000;

// The report is a few lines (the signal and a stack): a file larger than this is none of ours.
constexpr qint64 kMaxReportBytes = 1024 * 1024;

void writeText(int fd, const char* text) { [[maybe_unused]] ssize_t n = ::write(fd, text, std::strlen(text)); }

void writeNumber(int fd, int value)
{
    char digits[16];
    int i = sizeof digits;
    unsigned v = value < 0 ? unsigned(-value) : unsigned(value);
    do {
        digits[--i] = char('0' + v % 10);
        v /= 10;
    } while (v && i > 1);
    if (value < 0)
        digits[--i] = '-';
    [[maybe_unused]] ssize_t n = ::write(fd, digits + i, sizeof digits - size_t(i));
}

// name, then reason, then the call stack, one report per file.
void writeReport(const char* name, const char* reason, int signal)
{
    const int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    writeText(fd, name);
    writeText(fd, "\n");
    writeText(fd, reason);
    if (signal)
        writeNumber(fd, signal);
    writeText(fd, "\n");
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

void onFatalSignal(int signal)
{
    writeReport("FatalSignal", "signal ", signal);
    ConfigProtocol::awaitWritesInSignalHandler(kSettingsWaitMs);
    // Again with the default action, so the process ends as it would have.
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

void onTerminate()
{
    const char* name = "std::terminate";
    const char* reason = "no active exception";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            name = typeid(e).name();
            reason = e.what();
        } catch (...) {
            name = "unknown exception";
        }
    }
    writeReport(name, reason, 0);
    ConfigProtocol::awaitWritesInSignalHandler(kSettingsWaitMs);
    // The abort that follows must not write over this report.
    std::signal(SIGABRT, SIG_DFL);
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

} // namespace

QString CrashHandler::reportPath() { return platform::AppHome::documentsPath() + QStringLiteral("/LastCrash.txt"); }

void CrashHandler::install()
{
    const QByteArray path = QFile::encodeName(reportPath());
    if (size_t(path.size()) >= sizeof g_reportPath) {
        qCWarning(lcShell) << "Crash report path too long; no crash reports";
        return;
    }
    std::memcpy(g_reportPath, path.constData(), size_t(path.size()) + 1);
    // Loads the unwinder now: backtrace() in a handler must not.
    void* warm[1];
    ::backtrace(warm, 1);
    g_previousTerminate = std::set_terminate(onTerminate);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction action = {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(s, &action, nullptr);
    }
}

bool CrashHandler::collectLastCrash()
{
    const QByteArray report = platform::KeptFile::readRegular(reportPath(), kMaxReportBytes);
    if (report.isNull())
        return false;
    const QList<QByteArray> lines = report.split('\n');
    QFile::remove(reportPath());
    if (lines.size() < 2 || lines.first().isEmpty())
        return false;
    QStringList parts;
    for (const QByteArray& line : lines)
        if (!line.isEmpty())
            parts.append(QString::fromLocal8Bit(line));
    const QString name = parts.first();
    ConfigProtocol::setErroName(name);
    ConfigProtocol::setErrocontent(parts.join(QStringLiteral("<br>")));
    qCWarning(lcShell) << "The last run ended with" << name;
    return true;
}

bool CrashHandler::isRunFirstTime()
{
    const QString stored = ConfigProtocol::appVersion();
    if (stored.isNull() || stored.toInt() < kVersionCode) {
        ConfigProtocol::setAppVersion(QString::number(kVersionCode));
        return true;
    }
    return false;
}

bool CrashHandler::previousRunFailed()
{
    bool failed = !ConfigProtocol::usingSuccess();
    ConfigProtocol::setUsingSucess(false);
    if (isRunFirstTime())
        failed = false;
    return failed;
}
