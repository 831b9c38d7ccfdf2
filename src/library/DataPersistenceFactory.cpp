#include "library/DataPersistenceFactory.h"

#include <QMutex>

namespace {
QMutex g_factoryMutex;
std::unique_ptr<SqliteDataPersistence>& instance()
{
    static std::unique_ptr<SqliteDataPersistence> db;
    return db;
}
} // namespace

SqliteDataPersistence* DataPersistenceFactory::dataPersistence()
{
    QMutexLocker l(&g_factoryMutex);
    if (!instance())
        instance() = std::make_unique<SqliteDataPersistence>();
    return instance().get();
}

void DataPersistenceFactory::reset()
{
    QMutexLocker l(&g_factoryMutex);
    instance().reset();
}
