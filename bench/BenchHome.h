#pragma once

#include "foundation/fileengine.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "platform/AppHome.h"

#include <QTemporaryDir>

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

private:
    QTemporaryDir m_dir;
};
