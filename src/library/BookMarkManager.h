#pragma once

#include <QMap>
#include <QStringList>

// Gateway of the search history "BookMark": at most seven terms, each once, with their pinyin.
class BookMarkManager {
public:
    BookMarkManager() = delete;

    // Stores the term as the newest; false when it has no pinyin or a statement failed.
    static bool AddBookMark(const QString& term);
    // Terms newest first, rows without pinyin left out.
    static QStringList SelectAllBookMarkORDERBYID();
    // Pinyin to term; an older row replaces a newer one of the same pinyin.
    static QMap<QString, QString> SelectAllBookMark();
    static void deleteBookMark();
};
