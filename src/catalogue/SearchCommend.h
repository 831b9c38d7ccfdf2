#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// The hot keywords of the search page. No state of its own; the parser refreshes the hot
// keyword store.
class SearchCommend {
public:
    SearchCommend() = delete;

    // On the "topkeyword" entry's cdn address when it is an http address, else on its value;
    // the empty text without a server configuration (there is no built-in address) or when the
    // entry gives neither.
    static QString searchCommendURL();

    // Every keyword of "data" in order; nullopt for an unreadable or empty reply or any status
    // but 1, which leave the store as it was.
    static std::optional<QStringList> tokenSearchCommend(const QByteArray& body);

    // Keywords of the reply that the store keeps.
    static constexpr int kStoredKeywords = 12;
};
