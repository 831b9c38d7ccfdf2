#include "library/DataPersistenceFactory.h"

#include "platform/Singleton.h"

using Instance = platform::Singleton<SqliteDataPersistence>;

SqliteDataPersistence* DataPersistenceFactory::dataPersistence() { return &Instance::instance(); }

void DataPersistenceFactory::reset() { Instance::reset(); }
