#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

// The application database as the statistics use it. The database lives in a higher layer, which
// installs these two operations at start-up; without them updates fail and queries answer
// nothing, so the statistics keep their state in memory only.
class StatisticDatabase {
public:
    struct Access {
        std::function<bool(const QString& sql)> executeUpdate;
        // The rows of the result, each by column name; nullopt-like failure as an empty list.
        std::function<QList<QVariantMap>(const QString& sql)> executeQuery;
        // Runs the steps' statements in one transaction, committed once; false when none could
        // be opened.
        std::function<bool(const std::function<void()>& steps)> together = {};
    };

    StatisticDatabase() = delete;

    static void install(Access access);
    static bool executeUpdate(const QString& sql);
    static QList<QVariantMap> executeQuery(const QString& sql);
    // Runs the statements of steps as one commit where the database offers it, else one by one:
    // on a slow disk each commit waits for it.
    static void runTogether(const std::function<void()>& steps);
    static bool isInstalled();
    // Whether a table of that name exists.
    static bool tableExists(const QString& name);
};
