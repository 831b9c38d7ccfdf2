#pragma once

#include "p2p/common/LockedCounter.h"

#include <cassert>

namespace communicate {

// The reference count of the core's shared callback objects. A new object has count 0 and
// deletes itself when Release brings the count back to 0.
class RefCounter {
public:
    RefCounter() = default;
    virtual ~RefCounter() { assert(refCount_.GetValue() == 0); }
    RefCounter(const RefCounter&) = delete;
    RefCounter& operator=(const RefCounter&) = delete;

    int AddRef()
    {
        assert(refCount_.GetValue() >= 0);
        return refCount_.Inc(1);
    }
    int Release()
    {
        const int count = refCount_.Dec(1);
        assert(count >= 0);
        if (count == 0)
            delete this;
        return count;
    }

private:
    common::LockedCounter refCount_{0};
};

// A holding pointer that keeps one reference on its object.
template <class T> class RefCounterDeleter {
public:
    RefCounterDeleter() = default;
    explicit RefCounterDeleter(T* p)
        : p_(p)
    {
        if (p_)
            p_->AddRef();
    }
    RefCounterDeleter(const RefCounterDeleter& o)
        : RefCounterDeleter(o.p_)
    {
    }
    ~RefCounterDeleter()
    {
        if (p_)
            p_->Release();
    }
    RefCounterDeleter& operator=(const RefCounterDeleter& o)
    {
        if (this != &o)
            reset(o.p_);
        return *this;
    }
    void reset(T* p = nullptr)
    {
        if (p)
            p->AddRef();
        T* old = p_;
        p_ = p;
        if (old)
            old->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

} // namespace communicate
