/*
 * Answers who is logged in, from the installed source or, without one, from the stored settings;
 * g_mutex guards the source that setSource replaces and current reads.
 */
#include "statistic/StatisticUser.h"

#include "foundation/Str.h"
#include "settings/ConfigProtocol.h"

#include <QMutex>

namespace {
QMutex g_mutex;
std::function<StatisticUser()> g_source;
} // namespace

StatisticUser StatisticUser::current()
{
    std::function<StatisticUser()> source;
    {
        QMutexLocker lock(&g_mutex);
        // The copy lets the source run outside the lock, so it may call setSource without
        // deadlocking.
        source = g_source;
    }
    if (source)
        return source();
    StatisticUser user;
    user.userID = ConfigProtocol::getUserId();
    user.isLogin = !user.userID.isEmpty() && user.userID != QLatin1String("0");
    user.isAutoLogin = user.isLogin && ConfigProtocol::getIsAutoLogin();
    return user;
}

void StatisticUser::setSource(std::function<StatisticUser()> source)
{
    QMutexLocker lock(&g_mutex);
    g_source = std::move(source);
}

int StatisticUser::userIdNumber() const
{
    if (userID.isEmpty())
        return 0;
    return Str::stringToNumber(userID).toInt();
}
