#pragma once

#include <QByteArray>
#include <QString>

// The body of the feedback form post: the user's message and contact with facts about the device,
// as "key=value&" pairs in key order. Values are percent-encoded, so that a message holding "&"
// or "=" reaches the service whole and cannot add or replace a field.
class feedback {
public:
    feedback() = delete;

    // Null when there is no message; a missing contact leaves its pair out.
    static QByteArray messageRequest(const QString& message, const QString& contact);
};
