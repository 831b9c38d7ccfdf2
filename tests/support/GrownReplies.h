#pragma once

#include "foundation/JsonCount.h"
#include "foundation/JsonReply.h"

#include <QByteArray>

#include <limits>
#include <string>
#include <vector>

// A JSON object reply grown to each bound its reader takes, and one step past it: a member of
// empty arrays to the values, a member of one text to the characters, blanks after the object to
// the bytes. Each shape meets one bound; the others stay within theirs.
struct GrownReply {
    std::string name;
    QByteArray body;
    // Within every bound: the reader reads it.
    bool withinBounds;
    // One byte past the bytes: a transfer bounded by the reader stops there.
    bool pastBytes;
};

inline std::vector<GrownReply> grownReplies(const QByteArray& reply, const JsonReply::Bounds& bounds)
{
    constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();
    const JsonCount own = JsonCount::of(reply, kNoLimit, kNoLimit);
    const qsizetype end = reply.lastIndexOf('}');
    // The member "p" is one value more (its own value) and one character more (its name).
    const auto withMember = [&](const QByteArray& value) { return reply.left(end) + ",\"p\":" + value + reply.mid(end); };
    const auto arrays = [&](qint64 past) {
        const qint64 count = bounds.values - own.values - 1 + past;
        QByteArray value = "[";
        for (qint64 i = 0; i < count; ++i)
            value += i ? ",[]" : "[]";
        return withMember(value + "]");
    };
    const auto text = [&](qint64 past) {
        return withMember('"' + QByteArray(bounds.characters - own.characters - 1 + past, 'x') + '"');
    };
    const auto blanks = [&](qsizetype past) { return reply + QByteArray(bounds.bytes - reply.size() + past, ' '); };
    return {
        {"values at the bound", arrays(0), true, false},
        {"one value past the bound, in empty arrays", arrays(1), false, false},
        {"characters at the bound", text(0), true, false},
        {"one character past the bound", text(1), false, false},
        {"bytes at the bound", blanks(0), true, false},
        {"one byte past the bound", blanks(1), false, true},
    };
}
