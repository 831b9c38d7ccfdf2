#pragma once

#include <QList>

// A copy of its own, taken under the lock of a list other threads append to: a copy sharing the
// list's data would be detached later on the reading thread while they write.
template <typename T> QList<T> unshared(const QList<T>& list) { return QList<T>(list.cbegin(), list.cend()); }
