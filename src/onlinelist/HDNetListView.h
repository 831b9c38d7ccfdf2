#pragma once

#include <QString>

class HDDataItem;

// A screen that shows an online list of the registry; told on the main thread.
class HDNetListView {
public:
    virtual ~HDNetListView() = default;
    // After every reply of its list, whatever its status.
    virtual void didReceiveData(HDDataItem* item) { Q_UNUSED(item); }
    // After every failed request of its list, with the HTTP job's failure text.
    virtual void didRequestDataError(const QString& error) { Q_UNUSED(error); }
};
