/*
 * Builds the text lines of the action log and keeps the state they share: session id, common
 * content and serial number. userActionRecordInit() has to run first, or lines carry "(null)" as
 * their session. coding() then reads the serial number, lets the subclass render its line through
 * renderLine(), stores it and advances the number. Two locks are used, always in the same order:
 * g_renderMutex around a whole rendering, and inside it g_stateMutex for short reads and writes of
 * the shared state.
 */
#include "statistic/UserActionRecord.h"

#include "foundation/MXCommonTools.h"
#include "foundation/NSStringMD5.h"
#include "foundation/StatisticInfo.h"
#include "foundation/UIDeviceBHIExtensi.h"
#include "foundation/fileengine.h"
#include "platform/Clock.h"
#include "settings/ConfigProtocol.h"
#include "statistic/StatisticSampling.h"
#include "statistic/StatisticUser.h"

#include <QMutex>

namespace {

// Not recursive: code holding it must use the variables directly, as secID(), serialNum() and
// commonContent() lock it again.
QMutex g_stateMutex;  // the session id, the common content and the serial number
QMutex g_renderMutex; // one rendering at a time
QString g_secID;
QString g_commonContent;
quint32 g_serialNum = 1;

} // namespace

QString UserActionRecord::text(const QString& value) { return value.isNull() ? QStringLiteral("(null)") : value; }

QString UserActionRecord::outside(const QString& value)
{
    if (value.isNull())
        return QStringLiteral("(null)");
    QString out;
    out.reserve(value.size());
    // One pass over the input, so the "%" of an escape just written is not escaped again: "a=b%"
    // becomes "a%3Db%25".
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '%': out += QLatin1String("%25"); break;
        case '&': out += QLatin1String("%26"); break;
        case '=': out += QLatin1String("%3D"); break;
        case '\r': out += QLatin1String("%0D"); break;
        case '\n': out += QLatin1String("%0A"); break;
        default: out += c;
        }
    }
    return out;
}

// The value is written as it is, so outside text must go through outside() first. The leading "&"
// is why the first pair of a line is written by hand.
QString UserActionRecord::pair(const char* key, const QString& value)
{
    return QLatin1Char('&') + QLatin1String(key) + QLatin1Char('=') + value;
}

QString UserActionRecord::loginMode()
{
    const StatisticUser user = StatisticUser::current();
    if (!user.isLogin)
        return QString(QLatin1String(""));
    return user.isAutoLogin ? QStringLiteral("自动登陆") : QStringLiteral("登陆");
}

QString UserActionRecord::secID()
{
    QMutexLocker lock(&g_stateMutex);
    return g_secID;
}

QString UserActionRecord::windowStatus() { return QStringLiteral("前台"); }

quint32 UserActionRecord::serialNum()
{
    QMutexLocker lock(&g_stateMutex);
    return g_serialNum;
}

void UserActionRecord::incSerialNum()
{
    QMutexLocker lock(&g_stateMutex);
    ++g_serialNum;
}

QString UserActionRecord::commonContent()
{
    QMutexLocker lock(&g_stateMutex);
    return g_commonContent;
}

void UserActionRecord::resetForTests()
{
    QMutexLocker lock(&g_stateMutex);
    // clear() makes the strings null, which is what userActionRecordInit() tests before it creates
    // them again.
    g_secID.clear();
    g_commonContent.clear();
    g_serialNum = 1;
}

QString UserActionRecord::statisticGUID()
{
    const QVariant stored = ConfigProtocol::guidStatistic();
    if (stored.isValid() && !stored.toString().isEmpty())
        return stored.toString();
    // An empty rotation is returned but not stored, so a later call tries again.
    const QString guid = StatisticSampling::randomRotation(StatisticInfo::udid());
    if (!guid.isEmpty())
        ConfigProtocol::setGUID(guid);
    return guid;
}

void UserActionRecord::userActionRecordInit()
{
    QMutexLocker lock(&g_stateMutex);
    // The session id and the common content are guarded separately, so repeated calls change
    // neither. The id hashes the device id followed by the time in seconds with six decimals; 1500
    // ms gives "1.500000".
    if (g_secID.isNull()) {
        const double seconds = platform::Clock::shared()->nowMs() / 1000.0;
        g_secID = NSStringMD5::md5(text(StatisticInfo::udid()) + QString::asprintf("%f", seconds));
    }
    if (!g_commonContent.isNull())
        return;
    // Every type other than "2" is written as 3G. The value is fixed with the common content,
    // whereas createInitContent reads the network type anew for each line.
    const QString network =
        StatisticInfo::networkType() == QLatin1String("2") ? QStringLiteral("WIFI") : QStringLiteral("3G");
    g_commonContent = QStringLiteral("sk=") + text(fileengine::curSkinName()) + pair("e", text(StatisticInfo::sysVer()))
        + pair("ep", QStringLiteral("armVX"))
        + pair("n", QStringLiteral("%1,%2").arg(StatisticInfo::screenWidth()).arg(StatisticInfo::screenHeight()))
        + pair("tv", text(StatisticInfo::appVersion())) + pair("mid", text(StatisticInfo::udid()))
        + pair("hwm", text(UIDeviceBHIExtensi::platformDescript())) + pair("nw", network)
        + pair("aid", QStringLiteral("3")) + pair("c", text(statisticGUID()));
}

QString UserActionRecord::createInitContent() { return createInitContent(serialNum()); }

// z is passed in so that the line carries the very number coding() read. A login type other than
// "0" or "1" adds no name, and the stored type is read only for a logged-in user.
QString UserActionRecord::createInitContent(quint32 z)
{
    const StatisticUser user = StatisticUser::current();
    QString loginType = QString(QLatin1String(""));
    if (user.isLogin) {
        const QString stored = ConfigProtocol::getUserLoginType().toString();
        if (stored == QLatin1String("0"))
            loginType = QStringLiteral("QQ");
        else if (stored == QLatin1String("1"))
            loginType = QStringLiteral("新浪微博");
    }
    QString line = QStringLiteral("sid=") + text(secID());
    line += pair("wm", windowStatus());
    line += pair("z", QString::number(z));
    line += pair("i", QString::number(user.userIdNumber()));
    line += pair("lm", loginMode());
    line += pair("ltp", loginType);
    line += pair("lvt", MXCommonTools::curDateTime());
    line += pair("o", text(StatisticInfo::channelFlag()));
    // The size is joined with "*" here but with "," in the common content.
    line += pair("n", QStringLiteral("%1*%2").arg(StatisticInfo::screenWidth()).arg(StatisticInfo::screenHeight()));
    line += pair("mid", text(StatisticInfo::udid()));
    line += pair("hwm", text(StatisticInfo::phoneModel()));
    line += pair("e", QStringLiteral("IOS") + text(StatisticInfo::sysVer()));
    line += pair("tv", text(StatisticInfo::appVersion()));
    line += pair("nw", text(StatisticInfo::networkType()));
    line += pair("lg", text(StatisticInfo::getPreferredLanguage()));
    return line;
}

QString UserActionRecord::renderLine(quint32) const { return QString(); }

void UserActionRecord::coding()
{
    // Held from reading the number to advancing it, so two threads cannot render with the same z.
    // If z is 7, the line carries 7 and the next gets 8; a null line leaves the number at 7.
    // renderLine() must not call coding(), as this lock is not recursive.
    QMutexLocker render(&g_renderMutex);
    const quint32 z = serialNum();
    const QString line = renderLine(z);
    if (line.isNull())
        return; // the base record has no line
    setRecordContent(line);
    incSerialNum();
}
