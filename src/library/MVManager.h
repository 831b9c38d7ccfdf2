#pragma once

#include <QString>

// Gateway of "MVManager": kept music-video files and their hashes (lower case).
class MVManager {
public:
    MVManager() = delete;

    static bool isHavaTable();
    static bool createTable();
    static bool deleteListByHash(const QString& hash);
    static bool createList(const QString& fileName, const QString& hash);
    // Hash of the last row stored for the file name, or a null QString.
    static QString MVHash(const QString& fileName);
    static bool deleteListByFileName(const QString& fileName);
};
