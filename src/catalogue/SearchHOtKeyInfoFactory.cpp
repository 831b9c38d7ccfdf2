#include "catalogue/SearchHOtKeyInfoFactory.h"

SearchHOtKeyInfoFactory& SearchHOtKeyInfoFactory::SearchHOtKeyInfoFactoryInstance()
{
    static SearchHOtKeyInfoFactory store;
    return store;
}

QList<SearchHOtKeyInfo> SearchHOtKeyInfoFactory::keyArray() const
{
    QMutexLocker lock(&m_mutex);
    return m_keyArray;
}

void SearchHOtKeyInfoFactory::setKeyArray(const QList<SearchHOtKeyInfo>& entries)
{
    QMutexLocker lock(&m_mutex);
    m_keyArray = entries;
}

void SearchHOtKeyInfoFactory::setKeyArrayObject()
{
    setKeyArray({});
}
