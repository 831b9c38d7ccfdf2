#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

class SqliteDataPersistence;

// Base of the table stores: the process-wide database and statements with bound values.
class BaseDBDao {
public:
    virtual ~BaseDBDao() = default;

    static std::shared_ptr<SqliteDataPersistence> getDataBase();
    static bool isExistTableWithName(const QString& name);
    // True when the statement ran; a failure leaves a log line.
    static bool executeSQL(const QString& sql, const QVariantList& args = {});
};
