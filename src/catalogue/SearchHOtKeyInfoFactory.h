#pragma once

#include "catalogue/SearchHOtKeyInfo.h"
#include "platform/SharedInstance.h"

#include <QList>
#include <QMutex>

// The process-wide store of hot keyword entries: the first 12 keywords of the latest good reply
// followed by its game entries. Locked, so replies may be parsed on any thread.
class SearchHOtKeyInfoFactory {
public:
    static std::shared_ptr<SearchHOtKeyInfoFactory> SearchHOtKeyInfoFactoryInstance();

    QList<SearchHOtKeyInfo> keyArray() const;
    void setKeyArray(const QList<SearchHOtKeyInfo>& entries);
    // Empties the store.
    void setKeyArrayObject();

private:
    friend class platform::SharedInstance<SearchHOtKeyInfoFactory, SearchHOtKeyInfoFactory>;
    SearchHOtKeyInfoFactory() = default;
    mutable QMutex m_mutex;
    QList<SearchHOtKeyInfo> m_keyArray;
};
