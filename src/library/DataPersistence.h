#pragma once

// Base of the database objects; the application has one, the SQLite one.
class DataPersistence {
public:
    virtual ~DataPersistence() = default;
};
