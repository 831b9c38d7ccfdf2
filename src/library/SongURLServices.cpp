/*
 * Holds one process-wide set of hooks behind a mutex; current() returns a copy, so callers run
 * hooks without the lock.
 */
#include "library/SongURLServices.h"

#include <QMutex>

namespace {
QMutex g_servicesMutex;
SongURLServices& services()
{
    static SongURLServices s;
    return s;
}
} // namespace

void SongURLServices::install(const SongURLServices& s)
{
    QMutexLocker l(&g_servicesMutex);
    services() = s;
}

SongURLServices SongURLServices::current()
{
    QMutexLocker l(&g_servicesMutex);
    return services();
}
