#pragma once

#include "foundation/JsonReply.h"
#include "lyrics/LyricSearchResponse.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Addresses of the lyric service's search and download (configuration key "manual", cmd 201)
// and the reading of a search reply. No state; any thread.
class LyricProtocol {
public:
    LyricProtocol() = delete;

    // Search replies are small lists; a larger one is not parsed.
    static constexpr qsizetype kMaxReplyBytes = 512 * 1024;
    // What the reader takes of one search reply: the bytes above, and values and characters as
    // a page of a list (a hundred candidates hold some 700 values).
    static constexpr JsonReply::Bounds kReplyBounds{kMaxReplyBytes, JsonReply::kPage.values,
                                                    JsonReply::kPage.characters};
    // At most this many candidates are kept from one reply.
    static constexpr int kMaxCandidates = 100;

    static QString requestSearchURL(const QString& keyword, const QString& songHash, int songTimeLen);
    static QString requestLyricURL(unsigned long lyricId);
    // Null for an empty reply, one past kReplyBounds, a non-JSON one, or a "status" other than 1.
    static std::optional<LyricSearchResponse> tokenLyricSearchContent(const QByteArray& reply);
};
