#pragma once

#include "catalogue/MVINfoResponse.h"
#include "catalogue/MVListResponse.h"
#include "catalogue/TrackerMVInfo.h"
#include "library/SongInfo.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

// The music video services: the class lists, the video tracker (signed by a salted MD5 of the
// hash) and the signed thumbnail address. Hashes go into addresses escaped; the signature covers
// the hash as given. No state; the two network reads block their thread.
class MVProtocol {
public:
    MVProtocol() = delete;

    static constexpr const char* kTrackerPath = "/interface/index/";

    static QString requestURL(int page, int pageSize, int type);
    // Null for an absent, empty or unreadable body and for any status but 1.
    static std::unique_ptr<MVListResponse> TokenData(const QByteArray& body);

    // Null for a null hash.
    static QString TrackerMvUrlWithHashStr(const QString& hash);
    // Several videos: the hashes run together, signed as one text.
    static QString TrackerMvUrlWithHashArray(const QStringList& hashes);
    static QString TrackerMvImgUrlWithHashStr(const QString& hash);
    static QString TrackerMvUrl();
    static QString MVCheckUrl();

    // Null for an absent, empty or unreadable body; otherwise filled whatever the status.
    static std::unique_ptr<TrackerMVInfo> TockenMVData(const QByteArray& body);
    // Null for an absent, empty or unreadable body and for any status but 1.
    static std::unique_ptr<MVINfoResponse> TokenCheckData(const QByteArray& body);

    // The variant to play, standard definition first; null when there is none. A tracker that
    // answers with no variant has dropped the video, so the kept copies of that hash are
    // forgotten; a failed read or a reply that does not parse leaves them alone.
    static std::shared_ptr<MVInfo> TrackerMvInfo(const QString& hash);
    // Fetches the thumbnail, caches it under the hash and returns it; null image on failure.
    static QImage TrackerMVImgUrl(const QString& hash);

    static std::shared_ptr<MVList> convertToMVList(const SongInfo& song);

    // The signature of a text under a salt.
    static QString key(const QString& text, const QString& salt);
};
