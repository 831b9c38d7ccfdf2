#pragma once

#include <QString>

// Posts the text of an uncaught error (name, reason, call stack) with a short description of the
// client to the user service's bug address, and then asks for the crash-log report. Without a
// network the text is kept in the settings for the next start. Blocks its caller for up to 5 s.
class ErrorStatistic {
public:
    static constexpr int kWaitSeconds = 5;

    void sendtErr(const QString& errorText, const QString& errorName);

    // The form body of a bug text; every value percent-escaped.
    static QString bugBody(const QString& errorText, const QString& errorName);
};
