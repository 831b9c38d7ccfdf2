#pragma once

#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <mutex>

// Collects the log lines of one category ("mubix.library") from every thread while it lives;
// lines of other categories go on to the handler that was installed before.
class LogCapture {
public:
    explicit LogCapture(const char* category)
        : m_category(category)
    {
        std::lock_guard lock(mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        std::lock_guard lock(mutex());
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const
    {
        std::lock_guard lock(mutex());
        return m_lines;
    }

    // The lines that contain every one of the given texts.
    QStringList linesWith(const QStringList& texts) const
    {
        QStringList found;
        for (const QString& line : lines()) {
            if (std::all_of(texts.begin(), texts.end(), [&](const QString& t) { return line.contains(t); }))
                found << line;
        }
        return found;
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static LogCapture*& current()
    {
        static LogCapture* c = nullptr;
        return c;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QtMessageHandler previous = nullptr;
        {
            std::lock_guard lock(mutex());
            LogCapture* c = current();
            if (c && context.category && qstrcmp(context.category, c->m_category) == 0) {
                c->m_lines << message;
                return;
            }
            previous = c ? c->m_previous : nullptr;
        }
        if (previous)
            previous(type, context, message);
    }

    const char* m_category;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};
