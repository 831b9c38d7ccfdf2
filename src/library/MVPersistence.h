#pragma once

#include "library/MVList.h"
#include "platform/SharedInstance.h"

#include <QList>

// The store of kept music videos, table "MVItemsTable"; it holds nothing besides the table.
class MVPersistence {
public:
    // The one store; creating it makes sure the table exists.
    static std::shared_ptr<MVPersistence> shareInstance();

    bool isDBListExist();
    bool addDBList();
    // False for an empty MV hash; adding a video twice makes two rows.
    bool addMVItem(const MVList& item, const QString& mvHash);
    // Newest first.
    QList<MVList> allMVItems();
    int mvItemCount();
    bool deleteMV(const QString& fileHash);
    bool deleteAllMV();

private:
    friend class platform::SharedInstance<MVPersistence, MVPersistence>;
    MVPersistence();
};
