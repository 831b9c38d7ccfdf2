#pragma once

#include <QLoggingCategory>
#include <QString>

// Trace lines ("mubix.trace"): what parts of the application note of their work for one who looks
// into a fault (the peer-to-peer core's lines, each HTTP request started on the main thread). Once
// the application has opened the trace log they go to its file in the home, not to the terminal,
// where a user reads the application's warnings and errors; before that, and in tests, they go
// where every log line goes.
Q_DECLARE_LOGGING_CATEGORY(lcTrace)

namespace platform {

class TraceLog {
public:
    TraceLog() = delete;

    // Library/Logs/trace.log in the home; the last start's lines are kept beside it as
    // trace.log.1.
    static QString path();
    // A file holds this much of a start's lines; the rest are dropped, and the file says so.
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    // From now on trace lines go to a fresh file, and every other line where it went before.
    // False, with a line on the terminal, when the file cannot be written (a full or read-only
    // home): the trace lines then stay on the terminal.
    static bool open();
};

} // namespace platform
