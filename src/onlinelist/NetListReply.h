#pragma once

#include <QString>

#include <memory>
#include <typeinfo>

// The parsed reply of one online list, whatever its record class: the registry reads and merges
// it through this face, the screens read the record itself with as<R>().
class NetListReply {
public:
    virtual ~NetListReply() = default;

    virtual qint32 status() const = 0;
    virtual QString error() const = 0;
    // "recordcount" of the whole list as the service announces it; 0 for lists without one.
    virtual qint32 recordCount() const = 0;
    // Elements of the list's array.
    virtual qsizetype count() const = 0;
    // Takes over the page's status and error and appends its array (for the class list also its
    // class tables); the page is of the same record class.
    virtual void merge(const NetListReply& page) = 0;
    // A later page that did not parse: status 0, no error text; the class tables are emptied.
    virtual void markFailedPage() = 0;

    // The record, or nullptr when it is of another class.
    template <class R> R* as() const { return static_cast<R*>(record(typeid(R))); }

protected:
    virtual void* record(const std::type_info& type) const = 0;
};

using NetListReplyPtr = std::shared_ptr<NetListReply>;
