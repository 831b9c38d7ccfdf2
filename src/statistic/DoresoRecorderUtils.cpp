/*
 * Answers device questions through static calls on StatisticInfo and UIDeviceBHIExtensi and keeps
 * no state of its own. The model name comes from a fixed table, fed with the platform's identifier
 * unless the caller passes one.
 */
#include "statistic/DoresoRecorderUtils.h"

#include "foundation/StatisticInfo.h"
#include "foundation/UIDeviceBHIExtensi.h"
#include "statistic/StatisticLog.h"

#include <utility>

QString DoresoRecorderUtils::UDID() { return StatisticInfo::udid(); }

QString DoresoRecorderUtils::GetAppVersion() { return StatisticInfo::appVersion(); }

QString DoresoRecorderUtils::GetPhoneType() { return GetPhoneType(UIDeviceBHIExtensi::platform()); }

// Walks the table for an exact, case-sensitive match and hands the identifier back when none fits,
// so a model the table lacks is still reported: "iPad3,4" gives "iPad 4 (WiFi)", while "iPhone6,1"
// comes back as it is.
QString DoresoRecorderUtils::GetPhoneType(const QString& identifier)
{
    // Entries must stay within Latin-1, since both columns are read as such below.
    static const std::pair<const char*, const char*> names[] = {
        {"iPhone1,1", "iPhone 1G"},       {"iPhone1,2", "iPhone 3G"},        {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4(YD,LT)"}, {"iPhone3,2", "iPhone 4(LT)"},     {"iPhone3,3", "iPhone 4(DX)"},
        {"iPhone4,1", "iphone4S"},        {"iPhone5,1", "iphone5(YD,LT)"},   {"iPhone5,2", "iphone5(YD,DX,LT)"},
        {"iPod1,1", "iPod Touch 1G"},     {"iPod2,1", "iPod Touch 2G"},      {"iPod3,1", "iPod Touch 3G"},
        {"iPod4,1", "iPod Touch 4G"},     {"iPod5,1", "iPod Touch 5G"},      {"iPad1,1", "iPad 1"},
        {"iPad2,1", "iPad 2 (WiFi)"},     {"iPad2,2", "iPad 2 (GSM)"},       {"iPad2,3", "iPad 2 (CDMA)"},
        {"iPad2,4", "iPad 2 (32nm)"},     {"iPad2,5", "iPad mini(WiFi)"},    {"iPad2,6", "iPad mini(GSM)"},
        {"iPad2,7", "iPad mini(CDMA)"},   {"iPad3,1", "iPad 3 (WiFi)"},      {"iPad3,2", "iPad 3 (CDMA)"},
        {"iPad3,3", "iPad 3 (4G)"},       {"iPad3,4", "iPad 4 (WiFi)"},      {"iPad3,5", "iPad 4 (4G)"},
        {"iPad3,6", "iPad 4 (CDMA)"},     {"i386", "Simulator"},
    };
    for (const auto& [id, name] : names) {
        if (identifier == QLatin1String(id))
            return QString::fromLatin1(name);
    }
    return identifier;
}

// A constant equal to the level for network kinds 0 and 2. It does not call the overload below, so
// a change to that mapping has to be repeated here.
int DoresoRecorderUtils::GetCompress() { return 8; }

int DoresoRecorderUtils::GetCompress(int dataNetworkType)
{
    if (dataNetworkType == 1)
        return 6;
    if (dataNetworkType == 0 || dataNetworkType == 2)
        return 8;
    return 10;
}

QString DoresoRecorderUtils::GetMacAddress()
{
    const QString address = UIDeviceBHIExtensi::macAddress();
    // Returns null, not an empty text, so a caller can test for a missing address with isNull().
    if (address.isNull()) {
        qCInfo(lcStatistic) << "no network hardware address";
        return {};
    }
    return address.toUpper();
}
