/*
 * Hands out and drops the one SqliteDataPersistence, both through the same Singleton holder.
 */
#include "library/DataPersistenceFactory.h"

#include "platform/Singleton.h"

using Instance = platform::Singleton<SqliteDataPersistence>;

std::shared_ptr<SqliteDataPersistence> DataPersistenceFactory::dataPersistence() { return Instance::shared(); }

void DataPersistenceFactory::reset() { Instance::reset(); }
