#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The demo service's catalogue: a few singers with albums, library classes, collections,
// recommended lists, a ranking, a radio station, banners, hot keywords and a music video, all
// generated from the small tables in DemoCatalogue.cpp. answer() gives the reply the catalogue
// protocol expects for a request path and its query; pictures are drawn by DemoPictures.
class DemoCatalogue {
public:
    struct Song {
        QString singer, title, album;
        int singerID = 0, albumID = 0, tagID = 0;
        int seconds = 0, bitrate = 0;
        QString hash; // md5 of "demo-song:" and the title, upper case
        quint32 size() const { return quint32(seconds) * quint32(bitrate) * 125; }
        QString fileName() const { return singer + QStringLiteral(" - ") + title; }
    };

    struct Reply {
        QByteArray body;
        QByteArray contentType;
        bool gzip = false;
    };

    // publicBase: the address the client reaches this service at, for picture addresses.
    explicit DemoCatalogue(const QString& publicBase);

    const QList<Song>& songs() const { return m_songs; }
    QString mvHash() const;

    // path without query (the singer image list's path still percent-encoded, as its values
    // live in it); params the decoded query (or form) values.
    std::optional<Reply> answer(
        const QString& method, const QString& path, const QMap<QString, QString>& params) const;

    // Entries a server configuration offers for the catalogue: key -> address.
    QMap<QString, QString> configEntries() const;

private:
    QString picture(const QString& name) const;
    QJsonObject songObject(const Song& s) const;
    QJsonObject songPage(const QList<Song>& songs, const QMap<QString, QString>& params) const;
    QList<Song> songsWhere(const std::function<bool(const Song&)>& keep) const;

    std::optional<Reply> library(const QMap<QString, QString>& p) const;
    std::optional<Reply> songList(const QMap<QString, QString>& p) const;
    std::optional<Reply> singers(const QMap<QString, QString>& p) const;
    std::optional<Reply> search(const QMap<QString, QString>& p) const;
    std::optional<Reply> videos(const QMap<QString, QString>& p) const;
    std::optional<Reply> radio(const QString& path, const QMap<QString, QString>& p) const;
    std::optional<Reply> keywords(const QMap<QString, QString>& p) const;
    Reply banners() const;
    Reply tracker() const;
    Reply singerImages(const QString& singer) const;

    QString m_base;
    QList<Song> m_songs;
};
