/*
 * Keeps the search history in the BookMark table, where the row ID stands for age: a higher ID is
 * newer. AddBookMark removes, trims and then inserts, while both readers walk from the highest ID
 * down. SQLite ignores case in table names, so BooKMark in the queries is the same table.
 */
#include "library/BookMarkManager.h"

#include "library/DataPersistenceFactory.h"
#include "library/POAPinyin.h"

bool BookMarkManager::AddBookMark(const QString& term)
{
    const QString pinyin = POAPinyin::Convert(term);
    if (pinyin.isNull())
        return false;
    // Deleting the term first lets the insert give it a new, highest ID, and a repeated term then
    // pushes out no other: 7 rows become 6.
    database()->executeUpdate(QStringLiteral("delete from BookMark where BookMark =?"), {term});
    // Must precede the insert: 7 rows are more than 6, so the lowest ID goes and the insert makes
    // 7 again; with 6 or fewer nothing is deleted.
    if (!database()->executeUpdate(QStringLiteral("delete from BookMark where ID in(select min(ID) from BookMark) "
                                                  "and (select count(*) from BookMark) >6 ")))
        return false;
    return database()->executeUpdate(QStringLiteral("INSERT INTO BookMark (BookMark,PinYin) VALUES (?,?)"),
                                     {term, pinyin});
}

QStringList BookMarkManager::SelectAllBookMarkORDERBYID()
{
    QStringList terms;
    auto rs = database()->executeQuery(QStringLiteral("SELECT * FROM BooKMark ORDER BY ID DESC"));
    while (rs && rs->next())
        if (rs->queryValue(QStringLiteral("PinYin")).isValid())
            terms << rs->queryStringValue(QStringLiteral("BookMark"));
    return terms;
}

QMap<QString, QString> BookMarkManager::SelectAllBookMark()
{
    QMap<QString, QString> byPinyin;
    auto rs = database()->executeQuery(QStringLiteral("SELECT * FROM BooKMark ORDER BY ID DESC"));
    while (rs && rs->next()) {
        const QString pinyin = rs->queryStringValue(QStringLiteral("PinYin"));
        if (!pinyin.isNull())
            byPinyin.insert(pinyin, rs->queryStringValue(QStringLiteral("BookMark")));
    }
    return byPinyin;
}

void BookMarkManager::deleteBookMark() { database()->executeUpdate(QStringLiteral("delete from BookMark")); }
