#pragma once

#include <QString>

// One action of the user action log. A record renders itself once, by coding(), into one line of
// key=value pairs joined by "&": the common part (session, serial number, user, device) and the
// record's own pairs. Renderings are serialised, so every line of a process has its own serial
// number z, counted from 1. Absent texts are written "(null)".
class UserActionRecord {
public:
    UserActionRecord() = default;
    virtual ~UserActionRecord() = default;
    UserActionRecord(const UserActionRecord&) = delete;
    UserActionRecord& operator=(const UserActionRecord&) = delete;

    // Creates the session id and the common content once per process.
    static void userActionRecordInit();
    // Renders the line into recordContent() and advances the serial number.
    void coding();

    QString recordContent() const { return m_content; }
    void setRecordContent(const QString& content) { m_content = content; }

    static QString secID();
    static QString windowStatus(); // "前台"
    static quint32 serialNum();
    static void incSerialNum();
    static QString commonContent();
    // The stored statistics GUID, or a new rotation of the device id, stored at once.
    static QString statisticGUID();
    // The common part with serial number z, rendered now.
    static QString createInitContent(quint32 z);
    // The common part with the current serial number.
    static QString createInitContent();

    // Test support: a new process (no session, serial number 1).
    static void resetForTests();

protected:
    // The record's line for serial number z.
    virtual QString renderLine(quint32 z) const;

    // Text as written into a line: "(null)" when absent.
    static QString text(const QString& value);
    // Text taken from outside (names, titles, keywords): "%", "&", "=", CR and LF are
    // percent-escaped so that a value cannot add or change pairs of the line.
    static QString outside(const QString& value);
    // The pair "&key=value".
    static QString pair(const char* key, const QString& value);
    // The login mode: empty when nobody is logged in, else "自动登陆" or "登陆".
    static QString loginMode();

private:
    QString m_content;
};
