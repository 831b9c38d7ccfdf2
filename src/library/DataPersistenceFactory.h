#pragma once

#include "library/SqliteDataPersistence.h"

// Keeps the one database object of the process.
class DataPersistenceFactory {
public:
    // The database object, created (not opened) on first use.
    static std::shared_ptr<SqliteDataPersistence> dataPersistence();
    // Closes and drops the object so the next call makes a fresh one; for tests and shutdown.
    static void reset();
};

// The database object: what the record managers run their statements on.
inline std::shared_ptr<SqliteDataPersistence> database() { return DataPersistenceFactory::dataPersistence(); }
