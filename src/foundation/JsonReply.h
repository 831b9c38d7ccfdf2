#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QtGlobal>

#include <optional>

// Reading of a JSON object from outside (the service's replies, the sharing platforms' answers,
// push messages) within bounds met before the reader builds anything: the bytes, and what Qt's
// JSON reader would build of them, counted from the bytes (JsonCount). Bytes alone bound too
// little: the reader holds some 40 bytes for every byte of a document of nested empty arrays, so
// an answer of a few megabytes would cost hundreds. Past any bound the reply is refused whole.
class JsonReply {
public:
    JsonReply() = delete;

    // What a reader takes of one reply.
    struct Bounds {
        qsizetype bytes;
        // Array elements and object members at every depth.
        qint64 values;
        // UTF-16 units of every text, member names included.
        qint64 characters;
    };
    // A page of a list (the songs of a list, search results, a station's songs, a singer
    // category) or a reply of the user service. The largest pages the application asks for (30
    // songs of a list, 150 singers of a category) hold about 1,000 values and 20,000 characters.
    static constexpr Bounds kPage{qsizetype(8) << 20, 8192, 262144};
    // An answer of one object of a few members: the launch splash, the configuration's version,
    // the service region, a song's address, a share link, the sharing platforms' answers, a push
    // message. The largest of them (a user of the microblog platform, with the latest post)
    // hold some 150 values and a few thousand characters.
    static constexpr Bounds kSmall{qsizetype(64) << 10, 1024, 16384};

    // The reply's object; nullopt for an empty body, one past a bound, one the reader refuses or
    // one that is no object. Every refusal but the empty body's is logged, the reply named by what.
    static std::optional<QJsonObject> readObject(const QByteArray& body, const Bounds& bounds, const char* what);
};
