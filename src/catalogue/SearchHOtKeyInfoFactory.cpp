/*
 * Keeps one shared list of hot keyword entries behind a mutex; it is replaced whole and read as a
 * copy.
 */
#include "catalogue/SearchHOtKeyInfoFactory.h"

#include "platform/Singleton.h"

std::shared_ptr<SearchHOtKeyInfoFactory> SearchHOtKeyInfoFactory::SearchHOtKeyInfoFactoryInstance()
{
    return platform::Singleton<SearchHOtKeyInfoFactory>::shared();
}

QList<SearchHOtKeyInfo> SearchHOtKeyInfoFactory::keyArray() const
{
    // The copy is made under the lock, so a later setKeyArray does not change the list a caller
    // already holds.
    QMutexLocker lock(&m_mutex);
    return m_keyArray;
}

void SearchHOtKeyInfoFactory::setKeyArray(const QList<SearchHOtKeyInfo>& entries)
{
    QMutexLocker lock(&m_mutex);
    m_keyArray = entries;
}

// Takes no lock here: setKeyArray locks the same non-recursive mutex, and locking twice would
// deadlock.
void SearchHOtKeyInfoFactory::setKeyArrayObject() { setKeyArray({}); }
