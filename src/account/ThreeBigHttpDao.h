#pragma once

#include "account/NetUserInfo.h"
#include "library/SongInfo.h"
#include "settings/BaseHttpDao.h"

#include <QJsonArray>
#include <QList>

// The blocking client of the hash-information service: posts the file hashes of songs as JSON
// and answers the entries the service knows ({"Hash", "Info", ...}).
class ThreeBigHttpDao : public BaseHttpDao {
public:
    static constexpr int kPort = 6500;
    static constexpr const char* kPath = "/QueryNameInfo.asp";

    // Replies are received up to the JSON reader's bound.
    ThreeBigHttpDao();

    // Raises HttpException: 999 for the exchange or a reply that is no JSON object.
    QJsonArray checkIsThreeBigMusic(const QList<SongInfoPtr>& songs, const NetUserInfo& user,
                                    const QVariantMap& header) const;

    // The service on the service host's machine at its fixed port and path, not taken from the
    // server configuration.
    static QString toUrl();
    // Replaces the service's address (tests); empty: the built-in one.
    static void setAddress(const QString& url);
};
