#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

// A list of song addresses that failed to open; every operation holds the list's lock.
class FailedItems {
public:
    virtual ~FailedItems() = default;

    // Appends the address (again, when it is already listed); a null text changes nothing.
    void addFailedItem(const QString& url);
    // Removes every entry equal to the address.
    void deleteFailedItem(const QString& url);
    bool isFailedItem(const QString& url) const;
    void removeAllItems();

private:
    mutable std::mutex m_itemLock;
    QStringList m_failItems;
};
