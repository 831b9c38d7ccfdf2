#pragma once

#include <QString>
#include <QVariantMap>

// What a push message asks for, read from its payload dictionary: the alert text under
// "aps"/"alert" and the custom part under "mubix" ("type", "id", "title", "url"). Numbers may come
// as numbers or decimal texts; a value of any other kind reads as absent.
struct PushPayload {
    static constexpr const char* kDefaultListTitle = "推荐歌曲";

    QString alert;
    bool hasCustomPart = false;
    int type = 0;
    qint64 listId = 0;
    QString title;
    QString url;

    static PushPayload fromDictionary(const QVariantMap& payload);
    // A payload given as JSON text (the bus carries it so); empty when it is no JSON object.
    static QVariantMap dictionaryFromJson(const QByteArray& json);

    // Whether a web page is to be opened: a non-empty url.
    bool opensPage() const { return !url.isEmpty(); }
    // Whether a catalogue song list is to be opened: no page, type 1 or 2.
    bool opensSongList() const { return !opensPage() && (type == 1 || type == 2); }
    // The song list page's title.
    QString listTitle() const;
};
