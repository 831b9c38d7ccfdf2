#pragma once

#include "catalogue/RadioListResponse.h"
#include "catalogue/RadioSongResponse.h"

#include <QByteArray>
#include <QMap>

#include <optional>

// Requests and replies of the service's radio: the station lists, the songs of a station (a
// POST) and the station icons. Addresses come from the configuration's "radio" entry or the
// built-in radio site. No state; any thread.
class RadioProtocol {
public:
    RadioProtocol() = delete;

    static QString RecommendRadioListRequestURL();
    static QString radioListRequestSRCurl();
    // Empty when no server configuration is ready.
    static QString radioListRequestCDNURL();
    static QString radioSongsURLWithoutSrc();
    static QString radioSongsCDNURL();

    // The form body asking for `count` songs of one station from `offset` on.
    static QString radioSongsPostInfoIDStr(const QString& idStr, int type, const QString& offset, int count);
    static QString radioSongsPostInfo(int radioID, int type, const QString& offset, int count);

    // An "http://" address unchanged; a bare icon name on the image host; null for null.
    static QString radioImageURL(const QString& imageName);

    // Null for an absent, empty, unreadable or empty-object body. Status 0 carries only its
    // error; any other status is read as data.
    static std::unique_ptr<RadioListResponse> tokenRadioList(const QByteArray& body);
    static std::unique_ptr<RadioSongResponse> radioSongResponse(const QByteArray& body);

    // Stations by class name in reply order; stations without a class name are left out.
    // nullopt for an empty list.
    using StationsByClass = QMap<QString, QList<std::shared_ptr<RadioInfo>>>;
    static std::optional<StationsByClass> sortRadioByClassID(const QList<std::shared_ptr<RadioInfo>>& radios);
};
