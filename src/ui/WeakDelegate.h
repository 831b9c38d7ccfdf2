#pragma once

#include <QObject>
#include <QPointer>

namespace ui {

// A delegate held without owning it. When the delegate is also a QObject its deletion is seen
// and the delegate reads as unset; a plain delegate must be cleared by its owner before it goes.
template <typename T> class WeakDelegate {
public:
    void set(T* delegate)
    {
        m_delegate = delegate;
        m_guard = dynamic_cast<QObject*>(delegate);
        m_guarded = m_guard != nullptr;
    }

    T* get() const
    {
        if (m_guarded && !m_guard)
            return nullptr;
        return m_delegate;
    }

    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* m_delegate = nullptr;
    QPointer<QObject> m_guard;
    bool m_guarded = false;
};

} // namespace ui
