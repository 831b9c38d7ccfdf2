#pragma once

#include <QString>

// Gateway of "SingerPicManager": the local image file of each singer's picture.
class SingerPicManager {
public:
    SingerPicManager() = delete;

    static bool isHavaTable();
    static bool createTable();
    // Stores the picture URL's file name (the URL without its "/") for the singer.
    static bool createList(const QString& singerName, const QString& pictureURL);
    // The stored file name for the singer (any letter case), or a null QString.
    static QString LocalVerSion(const QString& singerName);
    static bool deleteLocalVer(const QString& fileName);
};
