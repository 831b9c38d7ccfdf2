#pragma once

#include "catalogue/KeySearchAlbumInfo.h"
#include "catalogue/KeySearchMVInfo.h"
#include "catalogue/KeySearchRecommendInfo.h"
#include "catalogue/KeySearchSingerInfo.h"
#include "catalogue/NetListProtocol.h"

// The combined search (songs with the matching singer) and the searches of the newer search
// interface for songs, music videos, albums and special lists. Every parser gives null for an
// absent, empty or unreadable body and otherwise a record whatever its status. No state.
class KeySearchSingerProtocol : public NetListProtocol {
public:
    static QString requestURL(int page, int pageSize, const QString& keyword);
    static QString requestURLWithoutCDN(int page, int pageSize, const QString& keyword);
    static QString requestURL(int page, int pageSize, const QString& keyword, int type);
    static QString requestURLWithoutCDN(int page, int pageSize, const QString& keyword, int type);
    static QString requestMVURL(int page, int pageSize, const QString& keyword);
    static QString requestMVURLWithoutCDN(int page, int pageSize, const QString& keyword);
    static QString requestAlbumURL(int page, int pageSize, const QString& keyword);
    static QString requestAlbumURLWithoutCDN(int page, int pageSize, const QString& keyword);
    static QString requestRecommendURL(int page, int pageSize, const QString& keyword);
    static QString requestRecommendURLWithoutCDN(int page, int pageSize, const QString& keyword);

    static std::unique_ptr<KeySearchSingerInfo> TokenData(const QByteArray& body);
    static std::unique_ptr<KeySearchSingerInfo> TokenIPadData(const QByteArray& body);
    static std::unique_ptr<KeySearchMVInfo> TokenMVData(const QByteArray& body);
    static std::unique_ptr<KeySearchAlbumInfo> TokenAlbumData(const QByteArray& body);
    static std::unique_ptr<KeySearchRecommendInfo> TokenRecommendData(const QByteArray& body);
};
