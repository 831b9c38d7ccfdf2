#pragma once

#include <QString>

// Gateway of "VlrManager": the lyric id of each stored lyric file.
class VlrManager {
public:
    VlrManager() = delete;

    static bool isHavaTable();
    static bool createTable();
    // Stores the id for the file name, replacing the id stored before.
    static bool createList(const QString& fileName, int vlrId);
    // Id of the last matching row, 0 when none.
    static int vlrIdByVlrpath(const QString& fileName);
};
