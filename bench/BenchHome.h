#pragma once

#include "foundation/fileengine.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "library/ManageAllMusic.h"
#include "library/TableCheck.h"
#include "platform/AppHome.h"

#include <QTemporaryDir>

#include <cstdio>

// A temporary application home with its folders and the library database made, for the
// benchmarks that run screens or managers needing one; let go of at the end of main().
class BenchHome {
public:
    BenchHome()
    {
        platform::AppHome::setOverride(m_dir.path());
        platform::AppHome::ensureBaseFolders();
        fileengine::InitPath();
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
    }
    ~BenchHome()
    {
        DataPersistenceFactory::reset();
        platform::AppHome::setOverride(QString());
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    // Whether the library has its tables: the database starts from the prepared one among the
    // resources beside the executable (or in MUBIX_RESOURCES); without it every statement fails.
    // Says why not.
    bool ready() const
    {
        if (TableCheck::hasTable(ManageAllMusic::allmusicTableName()))
            return true;
        std::fprintf(stderr, "the library database has no tables: no prepared database among the resources\n");
        return false;
    }

private:
    QTemporaryDir m_dir;
};
