// The typed keys of the settings store. Keys are stored exactly as spelled here.
#include "settings/ConfigProtocol.h"

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "settings/SettingValue.h"
#include "statistic/StatisticInfo.h"

#include <QDateTime>

// --- Main settings ---
bool ConfigProtocol::GetAutoDownHeadPic() { return SettingValue::toBool(mainValue(QStringLiteral("AotoDownHeadPic")), false); }
void ConfigProtocol::SetAutoDownHeadPic(bool on) { writeConfig(on, QStringLiteral("AotoDownHeadPic")); }
bool ConfigProtocol::isActive() { return SettingValue::toBool(mainValue(QStringLiteral("active")), false); }
void ConfigProtocol::setActive(bool on) { writeConfig(on, QStringLiteral("active")); }
bool ConfigProtocol::isDeepActive() { return SettingValue::toBool(mainValue(QStringLiteral("deepActive")), false); }
void ConfigProtocol::setDeepActive(bool on) { writeConfig(on, QStringLiteral("deepActive")); }
bool ConfigProtocol::isWeekActive() { return SettingValue::toBool(mainValue(QStringLiteral("weekActive")), false); }
void ConfigProtocol::setWeekActive(bool on) { writeConfig(on, QStringLiteral("weekActive")); }
bool ConfigProtocol::isMonthActive() { return SettingValue::toBool(mainValue(QStringLiteral("monthActive")), false); }
void ConfigProtocol::setMonthActive(bool on) { writeConfig(on, QStringLiteral("monthActive")); }
bool ConfigProtocol::isQuarterActive() { return SettingValue::toBool(mainValue(QStringLiteral("quarterActive")), false); }
void ConfigProtocol::setQuarterActive(bool on) { writeConfig(on, QStringLiteral("quarterActive")); }
bool ConfigProtocol::startSuccess() { return SettingValue::toBool(mainValue(QStringLiteral("StartSucess")), false); }
void ConfigProtocol::setStartSucess(bool on) { writeConfig(on, QStringLiteral("StartSucess")); }
bool ConfigProtocol::isVerNoPopScoreWin() { return SettingValue::toBool(mainValue(QStringLiteral("isVer3510NoPopScoreWin")), false); }
void ConfigProtocol::setVerNoPopScoreWin(bool on) { writeConfig(on, QStringLiteral("isVer3510NoPopScoreWin")); }
bool ConfigProtocol::isVerTodayNoPopScoreWin() { return SettingValue::toBool(mainValue(QStringLiteral("isVer3510TodayNoPopScoreWin")), false); }
void ConfigProtocol::setVerTodayNoPopScoreWin(bool on) { writeConfig(on, QStringLiteral("isVer3510TodayNoPopScoreWin")); }
bool ConfigProtocol::isOffline() { return SettingValue::toBool(mainValue(QStringLiteral("isOffline")), false); }
void ConfigProtocol::setIsOffline(bool on) { writeConfig(on, QStringLiteral("isOffline")); }
bool ConfigProtocol::GetAutoPlayMusic() { return SettingValue::toBool(mainValue(QStringLiteral("AotoPlayMusic")), false); }
void ConfigProtocol::SetAutoPlayMusic(bool on) { writeConfig(on, QStringLiteral("AotoPlayMusic")); }
bool ConfigProtocol::GetShakeSwithchMusic() { return SettingValue::toBool(mainValue(QStringLiteral("ShakeSwithchMusic")), false); }
void ConfigProtocol::SetShakeSwithchMusic(bool on) { writeConfig(on, QStringLiteral("ShakeSwithchMusic")); }
bool ConfigProtocol::isMergerCollection() { return SettingValue::toBool(mainValue(QStringLiteral("IsMergerCollection")), false); }
void ConfigProtocol::setIsMergerCollection(bool on) { writeConfig(on, QStringLiteral("IsMergerCollection")); }
bool ConfigProtocol::GetAutoShowAlbumPic() { return SettingValue::toBool(mainValue(QStringLiteral("AotoShowAlbumPic")), false); }
void ConfigProtocol::SetAutoShowAlbumPic(bool on) { writeConfig(on, QStringLiteral("AotoShowAlbumPic")); }
bool ConfigProtocol::GetAutoDownVlr() { return SettingValue::toBool(mainValue(QStringLiteral("AotoDownVlr")), false); }
void ConfigProtocol::SetAutoDownVlr(bool on) { writeConfig(on, QStringLiteral("AotoDownVlr")); }
bool ConfigProtocol::GetAutoLight() { return SettingValue::toBool(mainValue(QStringLiteral("AotoLight")), false); }
void ConfigProtocol::SetAutoLight(bool on) { writeConfig(on, QStringLiteral("AotoLight")); }
bool ConfigProtocol::GetAutoWrie() { return SettingValue::toBool(mainValue(QStringLiteral("AutoWrie")), false); }
void ConfigProtocol::SetAutoWire(bool on) { writeConfig(on, QStringLiteral("AutoWrie")); }
bool ConfigProtocol::GetAutoUpdata() { return SettingValue::toBool(mainValue(QStringLiteral("AutoUpdata")), false); }
void ConfigProtocol::SetAutoUpdata(bool on) { writeConfig(on, QStringLiteral("AutoUpdata")); }
bool ConfigProtocol::GetAutoSynIPodMusic() { return SettingValue::toBool(mainValue(QStringLiteral("AutoSynIPodMusic")), false); }
void ConfigProtocol::SetAutoSynIPodMusic(bool on) { writeConfig(on, QStringLiteral("AutoSynIPodMusic")); }
bool ConfigProtocol::isRockNextSong() { return SettingValue::toBool(mainValue(QStringLiteral("rockNextSong")), false); }
void ConfigProtocol::setRockNextSong(bool on) { writeConfig(on, QStringLiteral("rockNextSong")); }
bool ConfigProtocol::isInstallStatistic() { return SettingValue::toBool(mainValue(QStringLiteral("InstallStatis")), false); }
void ConfigProtocol::setInstallStatistic(bool on) { writeConfig(on, QStringLiteral("InstallStatis")); }
bool ConfigProtocol::getFavorOffline() { return SettingValue::toBool(mainValue(QStringLiteral("favorOffline")), false); }
void ConfigProtocol::setFavorOffline(bool on) { writeConfig(on, QStringLiteral("favorOffline")); }
bool ConfigProtocol::playHelloMubix() { return SettingValue::toBool(mainValue(QStringLiteral("playHelloMubixV2")), true); }
void ConfigProtocol::setPlayHelloMubx(bool on) { writeConfig(on, QStringLiteral("playHelloMubixV2")); }
bool ConfigProtocol::helloMubixActive() { return SettingValue::toBool(mainValue(QStringLiteral("helloMubixActive")), true); }
void ConfigProtocol::setHelloMubixAcitve(bool on) { writeConfig(on, QStringLiteral("helloMubixActive")); }
bool ConfigProtocol::getIsSkinColorNewTip() { return SettingValue::toBool(mainValue(QStringLiteral("isSkinColorNewTip")), true); }
void ConfigProtocol::setIsSkinColorNewTip(bool on) { writeConfig(on, QStringLiteral("isSkinColorNewTip")); }
bool ConfigProtocol::getIsListenCacheNewTip() { return SettingValue::toBool(mainValue(QStringLiteral("isListenCacheNewTip")), true); }
void ConfigProtocol::setIsListenCacheNewTip(bool on) { writeConfig(on, QStringLiteral("isListenCacheNewTip")); }
bool ConfigProtocol::getIsMusicTransferNewTip() { return SettingValue::toBool(mainValue(QStringLiteral("isMusicTransferNewTip")), true); }
void ConfigProtocol::setIsMusicTransferNewTip(bool on) { writeConfig(on, QStringLiteral("isMusicTransferNewTip")); }
bool ConfigProtocol::getIsMVHelpNewTip() { return SettingValue::toBool(mainValue(QStringLiteral("isMVHelpNewTip")), true); }
void ConfigProtocol::setIsMVHelpNewTip(bool on) { writeConfig(on, QStringLiteral("isMVHelpNewTip")); }
bool ConfigProtocol::getIsSyncFileNewTip() { return SettingValue::toBool(mainValue(QStringLiteral("isSyncFileNewTip")), true); }
void ConfigProtocol::setIsSyncFileNewTip(bool on) { writeConfig(on, QStringLiteral("isSyncFileNewTip")); }
bool ConfigProtocol::getIsUserHelpNewTip() { return SettingValue::toBool(mainValue(QStringLiteral("isUserHelpNewTip")), true); }
void ConfigProtocol::setIsUserHelpNewTip(bool on) { writeConfig(on, QStringLiteral("isUserHelpNewTip")); }
bool ConfigProtocol::getIsMVNewTip() { return SettingValue::toBool(mainValue(QStringLiteral("isMVNewTip")), true); }
void ConfigProtocol::setIsMVNewTip(bool on) { writeConfig(on, QStringLiteral("isMVNewTip")); }
bool ConfigProtocol::getIsNEWSingerTip() { return SettingValue::toBool(mainValue(QStringLiteral("isNewSingerTip")), true); }
void ConfigProtocol::setIsNEWSingerTip(bool on) { writeConfig(on, QStringLiteral("isNewSingerTip")); }
bool ConfigProtocol::getIsListenQualityNewTip() { return SettingValue::toBool(mainValue(QStringLiteral("isLisQuaNewTip")), true); }
void ConfigProtocol::setIsListenQualityNewTip(bool on) { writeConfig(on, QStringLiteral("isLisQuaNewTip")); }
bool ConfigProtocol::getSpaceNewTip() { return SettingValue::toBool(mainValue(QStringLiteral("isSpaceNewTip")), true); }
void ConfigProtocol::setSpaceNewTip(bool on) { writeConfig(on, QStringLiteral("isSpaceNewTip")); }
bool ConfigProtocol::getIsShowDirectOffLine() { return SettingValue::toBool(mainValue(QStringLiteral("isShowDirectOffLine")), true); }
void ConfigProtocol::setIsShowDirectOffLine(bool on) { writeConfig(on, QStringLiteral("isShowDirectOffLine")); }
bool ConfigProtocol::getIsShowDirectCacheMusic() { return SettingValue::toBool(mainValue(QStringLiteral("isShowDirectCacheMusic")), true); }
void ConfigProtocol::setIsShowDirectCacheMusic(bool on) { writeConfig(on, QStringLiteral("isShowDirectCacheMusic")); }
bool ConfigProtocol::getIsShowDirectQuickSearch() { return SettingValue::toBool(mainValue(QStringLiteral("isShowDirectQuickSearch")), true); }
void ConfigProtocol::setIsShowDirectQuickSearch(bool on) { writeConfig(on, QStringLiteral("isShowDirectQuickSearch")); }
bool ConfigProtocol::getIsShowDirectQuickRegister() { return SettingValue::toBool(mainValue(QStringLiteral("isShowDirectQuickRegister")), true); }
void ConfigProtocol::setIsShowDirectQuickRegister(bool on) { writeConfig(on, QStringLiteral("isShowDirectQuickRegister")); }
bool ConfigProtocol::getIsShowDirectLyric() { return SettingValue::toBool(mainValue(QStringLiteral("isShowDirectLyric")), true); }
void ConfigProtocol::setIsShowDirectLyric(bool on) { writeConfig(on, QStringLiteral("isShowDirectLyric")); }
bool ConfigProtocol::getIsShowDirectClassification() { return SettingValue::toBool(mainValue(QStringLiteral("isShowDirectClassification")), true); }
void ConfigProtocol::setIsShowDirectClassification(bool on) { writeConfig(on, QStringLiteral("isShowDirectClassification")); }
bool ConfigProtocol::getIsShowDirectSingerSearch() { return SettingValue::toBool(mainValue(QStringLiteral("isShowDirectSingerSearch")), true); }
void ConfigProtocol::setIsShowDirectSingerSearch(bool on) { writeConfig(on, QStringLiteral("isShowDirectSingerSearch")); }
bool ConfigProtocol::getIsCheckUserInfo() { return SettingValue::toBool(mainValue(QStringLiteral("isCheckUserInfo")), true); }
void ConfigProtocol::setIsCheckUserInfo(bool on) { writeConfig(on, QStringLiteral("isCheckUserInfo")); }
int ConfigProtocol::songQuality() { return SettingValue::toInt(mainValue(QStringLiteral("songQuality")), 0); }
void ConfigProtocol::setSongQuality(int value) { writeConfig(value, QStringLiteral("songQuality")); }
int ConfigProtocol::lyricWinMode() { return SettingValue::toInt(mainValue(QStringLiteral("lyricWinMode")), 0); }
void ConfigProtocol::setLyricWinMode(int value) { writeConfig(value, QStringLiteral("lyricWinMode")); }
int ConfigProtocol::getVersionUpdateReminCount() { return SettingValue::toInt(mainValue(QStringLiteral("versionUpdateReminCount")), 0); }
void ConfigProtocol::setVersionUpdateReminCount(int value) { writeConfig(value, QStringLiteral("versionUpdateReminCount")); }
int ConfigProtocol::getSingerVersion() { return SettingValue::toInt(mainValue(QStringLiteral("singersVersion")), 0); }
void ConfigProtocol::setSingerVersion(int value) { writeConfig(value, QStringLiteral("singersVersion")); }
int ConfigProtocol::getCurrentVersion() { return SettingValue::toInt(mainValue(QStringLiteral("currentVersion")), 0); }
void ConfigProtocol::setCurrentVersion(int value) { writeConfig(value, QStringLiteral("currentVersion")); }
int ConfigProtocol::getServerVersion() { return SettingValue::toInt(mainValue(QStringLiteral("serverVersion")), 0); }
void ConfigProtocol::setServerVersion(int value) { writeConfig(value, QStringLiteral("serverVersion")); }
int ConfigProtocol::getStackIndex() { return SettingValue::toInt(mainValue(QStringLiteral("StackIndex")), 0); }
void ConfigProtocol::setStackIndex(int value) { writeConfig(value, QStringLiteral("StackIndex")); }
int ConfigProtocol::getLocalMusicIndex() { return SettingValue::toInt(mainValue(QStringLiteral("LocalMusicIndex")), 0); }
void ConfigProtocol::setLocalMusicIndex(int value) { writeConfig(value, QStringLiteral("LocalMusicIndex")); }
int ConfigProtocol::getSingerIndex() { return SettingValue::toInt(mainValue(QStringLiteral("SingerIndex")), 0); }
void ConfigProtocol::setSingerIndex(int value) { writeConfig(value, QStringLiteral("SingerIndex")); }
int ConfigProtocol::getRadioIndex() { return SettingValue::toInt(mainValue(QStringLiteral("RadioIndex")), 0); }
void ConfigProtocol::setRadioIndex(int value) { writeConfig(value, QStringLiteral("RadioIndex")); }
int ConfigProtocol::getMVIndex() { return SettingValue::toInt(mainValue(QStringLiteral("MVIndex")), 0); }
void ConfigProtocol::setMVIndex(int value) { writeConfig(value, QStringLiteral("MVIndex")); }
int ConfigProtocol::getChinaIp() { return SettingValue::toInt(mainValue(QStringLiteral("chinaIp")), 0); }
void ConfigProtocol::saveChinaIp(int value) { writeConfig(value, QStringLiteral("chinaIp")); }
int ConfigProtocol::getUnicomState() { return SettingValue::toInt(mainValue(QStringLiteral("unicomState")), 0); }
void ConfigProtocol::setUnicomState(int value) { writeConfig(value, QStringLiteral("unicomState")); }
int ConfigProtocol::cacheRankType() { return SettingValue::toInt(mainValue(QStringLiteral("cacheRankType")), 1); }
void ConfigProtocol::setCacheRankType(int value) { writeConfig(value, QStringLiteral("cacheRankType")); }
int ConfigProtocol::GetAutoExit() { return SettingValue::toInt(mainValue(QStringLiteral("AotoExit")), 0); }
void ConfigProtocol::SetAutoExit(int value) { writeConfig(value, QStringLiteral("AotoExit")); }
int ConfigProtocol::shareSongCount() { return SettingValue::toInt(mainValue(QStringLiteral("shareSongCount")), 0); }
void ConfigProtocol::setShareSongCount(int value) { writeConfig(value, QStringLiteral("shareSongCount")); }
int ConfigProtocol::getSortType() { return SettingValue::toInt(mainValue(QStringLiteral("sortType")), 0); }
void ConfigProtocol::setSortType(int value) { writeConfig(value, QStringLiteral("sortType")); }
int ConfigProtocol::getViewTagLastExit() { return SettingValue::toInt(mainValue(QStringLiteral("viewTagLastExit")), 0); }
void ConfigProtocol::setViewTagLastExit(int value) { writeConfig(value, QStringLiteral("viewTagLastExit")); }
int ConfigProtocol::getNewLastExitTag() { return SettingValue::toInt(mainValue(QStringLiteral("viewLastExitTag")), 0); }
void ConfigProtocol::setNewLastExitTag(int value) { writeConfig(value, QStringLiteral("viewLastExitTag")); }
int ConfigProtocol::getOfflineType() { return SettingValue::toInt(mainValue(QStringLiteral("offlineType")), 0); }
void ConfigProtocol::setOfflineType(int value) { writeConfig(value, QStringLiteral("offlineType")); }
int ConfigProtocol::serverLatestVerRecord() { return SettingValue::toInt(mainValue(QStringLiteral("serverVersionRecord")), 0); }
void ConfigProtocol::setServerLatestsVerRecord(int value) { writeConfig(value, QStringLiteral("serverVersionRecord")); }
int ConfigProtocol::getSubedYear() { return SettingValue::toInt(mainValue(QStringLiteral("subedYear")), 0); }
void ConfigProtocol::setSubedYear(int value) { writeConfig(value, QStringLiteral("subedYear")); }
int ConfigProtocol::getSubedMonth() { return SettingValue::toInt(mainValue(QStringLiteral("subedMonth")), 0); }
void ConfigProtocol::setSubedMonth(int value) { writeConfig(value, QStringLiteral("subedMonth")); }
int ConfigProtocol::getSubedDay() { return SettingValue::toInt(mainValue(QStringLiteral("subedDay")), 0); }
void ConfigProtocol::setSubedDay(int value) { writeConfig(value, QStringLiteral("subedDay")); }
int ConfigProtocol::getUnSubedYear() { return SettingValue::toInt(mainValue(QStringLiteral("unSubedYear")), 0); }
void ConfigProtocol::setUnSubedYear(int value) { writeConfig(value, QStringLiteral("unSubedYear")); }
int ConfigProtocol::getUnSubedMonth() { return SettingValue::toInt(mainValue(QStringLiteral("unSubedMonth")), 0); }
void ConfigProtocol::setUnSubedMonth(int value) { writeConfig(value, QStringLiteral("unSubedMonth")); }
int ConfigProtocol::getUnSubedDay() { return SettingValue::toInt(mainValue(QStringLiteral("unSubedDay")), 0); }
void ConfigProtocol::setUnSubedDay(int value) { writeConfig(value, QStringLiteral("unSubedDay")); }
int ConfigProtocol::getCurDay() { return SettingValue::toInt(mainValue(QStringLiteral("curDay")), 0); }
void ConfigProtocol::setCurDay(int value) { writeConfig(value, QStringLiteral("curDay")); }
int ConfigProtocol::lyricFontSizeFlag() { return SettingValue::toInt(mainValue(QStringLiteral("lyricFontSizeFlag")), 1); }
void ConfigProtocol::setLyricFontSizeFlag(int value) { writeConfig(value, QStringLiteral("lyricFontSizeFlag")); }
int ConfigProtocol::getOfflineQuality() { return SettingValue::toInt(mainValue(QStringLiteral("offlineQuality")), 1); }
void ConfigProtocol::setOfflineQuality(int value) { writeConfig(value, QStringLiteral("offlineQuality")); }
int ConfigProtocol::getCurMonth() { return SettingValue::toInt(mainValue(QStringLiteral("curMonth")), 1); }
void ConfigProtocol::setCurMonth(int value) { writeConfig(value, QStringLiteral("curMonth")); }
float ConfigProtocol::GetShakeValue() { return SettingValue::toFloat(mainValue(QStringLiteral("ShakeValue")), 0.0f); }
void ConfigProtocol::SetShakeValue(float value) { writeConfig(value, QStringLiteral("ShakeValue")); }
double ConfigProtocol::lastUpPlayTime() { return SettingValue::toDouble(mainValue(QStringLiteral("lastPlayTime")), 0.0); }
void ConfigProtocol::setLastUpPlayTime(double value) { writeConfig(value, QStringLiteral("lastPlayTime")); }
double ConfigProtocol::firstStartTime() { return SettingValue::toDouble(mainValue(QStringLiteral("firstStartTime")), 0.0); }
void ConfigProtocol::setFirstStartTime(double value) { writeConfig(value, QStringLiteral("firstStartTime")); }
double ConfigProtocol::lastPopScoreWinTime() { return SettingValue::toDouble(mainValue(QStringLiteral("lastPopScoreWinTime")), 0.0); }
void ConfigProtocol::setLastPopScoreWinTime(double value) { writeConfig(value, QStringLiteral("lastPopScoreWinTime")); }
qint64 ConfigProtocol::getSaveToday() { return SettingValue::toInt64(mainValue(QStringLiteral("saveToday")), 0); }
void ConfigProtocol::setSaveToday(qint64 value) { writeConfig(value, QStringLiteral("saveToday")); }
qint64 ConfigProtocol::getSaveMonth() { return SettingValue::toInt64(mainValue(QStringLiteral("saveMonth")), 0); }
void ConfigProtocol::setSaveMonth(qint64 value) { writeConfig(value, QStringLiteral("saveMonth")); }
qint64 ConfigProtocol::getSaveTotal() { return SettingValue::toInt64(mainValue(QStringLiteral("saveTotal")), 0); }
void ConfigProtocol::setSaveTotal(qint64 value) { writeConfig(value, QStringLiteral("saveTotal")); }
QString ConfigProtocol::appVersion() { return SettingValue::toText(mainValue(QStringLiteral("versionV2"))); }
void ConfigProtocol::setAppVersion(const QString& text) { writeConfig(SettingValue::fromText(text), QStringLiteral("versionV2")); }
QString ConfigProtocol::getPhone() { return SettingValue::toText(mainValue(QStringLiteral("phone"))); }
void ConfigProtocol::setPhone(const QString& text) { writeConfig(SettingValue::fromText(text), QStringLiteral("phone")); }
QString ConfigProtocol::installVersion() { return SettingValue::toText(mainValue(QStringLiteral("InstallVersion")), QStringLiteral("0")); }
void ConfigProtocol::setInstallVersion(const QString& text) { writeConfig(SettingValue::fromText(text), QStringLiteral("InstallVersion")); }
QString ConfigProtocol::lastVersion() { return SettingValue::toText(mainValue(QStringLiteral("LastVersion")), QStringLiteral("0")); }
void ConfigProtocol::setLastVersion(const QString& text) { writeConfig(SettingValue::fromText(text), QStringLiteral("LastVersion")); }
QString ConfigProtocol::installTime() { return SettingValue::toText(mainValue(QStringLiteral("InstallTime")), QStringLiteral("")); }
void ConfigProtocol::setInstallTime(const QString& text) { writeConfig(SettingValue::fromText(text), QStringLiteral("InstallTime")); }
QString ConfigProtocol::lyricFrontColor() { return SettingValue::toText(mainValue(QStringLiteral("lyricFrontColorV3")), QStringLiteral("0x0da6fe")); }
void ConfigProtocol::setLyricFrontColor(const QString& text) { writeConfig(SettingValue::fromText(text), QStringLiteral("lyricFrontColorV3")); }
QVariant ConfigProtocol::recentUserActionStatisticDate() { return mainValue(QStringLiteral("actionRecentStatistic")); }
void ConfigProtocol::setRecentActionStatisticDate(const QVariant& value) { writeConfig(value, QStringLiteral("actionRecentStatistic")); }
QVariantMap ConfigProtocol::getLocalCollectionImageDict() { return SettingValue::toMap(mainValue(QStringLiteral("localCollectionImagePathDict"))); }
void ConfigProtocol::setLocalCollectionImageDict(const QVariantMap& dict) { writeConfig(QVariant(dict), QStringLiteral("localCollectionImagePathDict")); }
QVariantMap ConfigProtocol::getNetCollectionImageDict() { return SettingValue::toMap(mainValue(QStringLiteral("netCollectionImagePathDict"))); }
void ConfigProtocol::setNetCollectionImageDict(const QVariantMap& dict) { writeConfig(QVariant(dict), QStringLiteral("netCollectionImagePathDict")); }

// --- Account file ---
bool ConfigProtocol::getIsLogin() { return SettingValue::toBool(userValue(QStringLiteral("isLogin")), false); }
void ConfigProtocol::setIsLogin(bool on) { writeUserMessage(on, QStringLiteral("isLogin")); }
bool ConfigProtocol::getIsAutoLogin() { return SettingValue::toBool(userValue(QStringLiteral("userIsAutoLogin")), false); }
void ConfigProtocol::setIsAutoLogin(bool on) { writeUserMessage(on, QStringLiteral("userIsAutoLogin")); }
bool ConfigProtocol::getIsSavePassWord() { return SettingValue::toBool(userValue(QStringLiteral("userIsRemenberPwd")), false); }
void ConfigProtocol::setIsSavePassWord(bool on) { writeUserMessage(on, QStringLiteral("userIsRemenberPwd")); }
QString ConfigProtocol::getUserNameMessage() { return SettingValue::toText(userValue(QStringLiteral("userName"))); }
void ConfigProtocol::setUserNameMessage(const QString& text) { writeUserMessage(SettingValue::fromText(text), QStringLiteral("userName")); }
QVariant ConfigProtocol::getUserLoginType() { return userValue(QStringLiteral("UserLoginType")); }
void ConfigProtocol::setUserLoginType(const QVariant& value) { writeUserMessage(value, QStringLiteral("UserLoginType")); }
QString ConfigProtocol::getUserId() { return SettingValue::toText(userValue(QStringLiteral("userId"))); }
void ConfigProtocol::setUserId(const QString& text) { writeUserMessage(SettingValue::fromText(text), QStringLiteral("userId")); }
QString ConfigProtocol::getUserEmail() { return SettingValue::toText(userValue(QStringLiteral("userEmail"))); }
void ConfigProtocol::setUserEmail(const QString& text) { writeUserMessage(SettingValue::fromText(text), QStringLiteral("userEmail")); }
QString ConfigProtocol::getUsercontact() { return SettingValue::toText(userValue(QStringLiteral("userContact"))); }
void ConfigProtocol::setUserContact(const QString& text) { writeUserMessage(SettingValue::fromText(text), QStringLiteral("userContact")); }
QString ConfigProtocol::getUserSignValue() { return SettingValue::toText(userValue(QStringLiteral("userSignValue"))); }
void ConfigProtocol::setUserSignValue(const QString& text) { writeUserMessage(SettingValue::fromText(text), QStringLiteral("userSignValue")); }
QVariant ConfigProtocol::getUserPlayListAndSong() { return userValue(QStringLiteral("userPlayList")); }
void ConfigProtocol::setUserPlayListAndSong(const QVariant& value) { writeUserMessage(value, QStringLiteral("userPlayList")); }
QVariant ConfigProtocol::getisLoadIntructionPage() { return userValue(QStringLiteral("isLoadIntructionPage")); }
void ConfigProtocol::setUserInductionPageView(const QVariant& value) { writeUserMessage(value, QStringLiteral("isLoadIntructionPage")); }

// --- Keys with rules of their own -----------------------------------------------------------

bool ConfigProtocol::hasSleepTimerTipShown() { return SettingValue::toBool(mainValue(QStringLiteral("firstSleepTimerTipHasShown")), false); }
void ConfigProtocol::setFirstSleepTimerTipHasShown() { writeConfig(1, QStringLiteral("firstSleepTimerTipHasShown")); }
bool ConfigProtocol::getFirstWifiOffline() { return SettingValue::toBool(mainValue(QStringLiteral("firstWifiOffline")), true); }
void ConfigProtocol::setFirstWifiOffline(bool on) { writeConfig(on ? 1 : 0, QStringLiteral("firstWifiOffline")); }
bool ConfigProtocol::getFirstAllNetOffline() { return SettingValue::toBool(mainValue(QStringLiteral("firstAllNetOffline")), true); }
void ConfigProtocol::setFirstAllNetOffline(bool on) { writeConfig(on ? 1 : 0, QStringLiteral("firstAllNetOffline")); }

static QString scanMusicDoneKey() { return QStringLiteral("ScanMusicDone%1").arg(StatisticInfo::appVersion()); }
bool ConfigProtocol::isScanMusicDone() { return mainValue(scanMusicDoneKey()).isValid(); }
void ConfigProtocol::setScanMusicDone() { writeConfig(true, scanMusicDoneKey()); }

bool ConfigProtocol::getIsAppNewTip()
{
    return getIsSkinColorNewTip() || getIsMusicTransferNewTip() || getIsSyncFileNewTip()
           || getIsUserHelpNewTip() || getIsListenCacheNewTip();
}

int ConfigProtocol::nowVersion() { return SettingValue::toInt(mainValue(QStringLiteral("nowVersion")), 0); }

int ConfigProtocol::playMode()
{
    const int mode = SettingValue::toInt(mainValue(QStringLiteral("playMode")), 0);
    return mode == 3 ? 0 : mode;
}
void ConfigProtocol::setPlayMode(int mode) { writeConfig(mode, QStringLiteral("playMode")); }

int ConfigProtocol::lyricFontSize()
{
    const int size = SettingValue::toInt(mainValue(QStringLiteral("lyricFontSize")), 16);
    return size <= 0 ? 16 : size;
}
void ConfigProtocol::setLyricFontSize(int size) { writeConfig(size, QStringLiteral("lyricFontSize")); }

int ConfigProtocol::listenSongQuality() { return 0; }
void ConfigProtocol::setListenSongQuality(int q) { writeConfig(q, QStringLiteral("listenSongQuality")); }
int ConfigProtocol::downloadSongQuality() { return 0; }
void ConfigProtocol::setDownloadSongQuality(int q) { writeConfig(q, QStringLiteral("downloadSongQuality")); }
bool ConfigProtocol::lyricLarge() { return true; }
void ConfigProtocol::setLyricLarge(bool on) { writeConfig(on, QStringLiteral("lyricLarge")); }
QString ConfigProtocol::lyricBackColor() { return QStringLiteral("0xffffff"); }
void ConfigProtocol::setLyricBackColor(const QString& c) { writeConfig(SettingValue::fromText(c), QStringLiteral("lyricBackColorV2")); }
bool ConfigProtocol::isSaveFileWhenBuffered() { return false; }

void ConfigProtocol::setSaveFileWhenBuffered(bool on)
{
    updateConfig(QStringLiteral("saveFileWhenBufferedWithUser"), perUserEntry(on));
}

QString ConfigProtocol::channelFlag() { return SettingValue::toText(mainValue(QStringLiteral("channelFlag"))); }

// --- Play counters: written on the main thread, the caller does not wait --------------------

void ConfigProtocol::writeConfigOnMain(const QVariant& value, const QString& key)
{
    platform::performOnMain([value, key] { writeConfig(value, key); }, false);
}

int ConfigProtocol::playNum() { return SettingValue::toInt(mainValue(QStringLiteral("playNum")), 0); }
void ConfigProtocol::setPlayNum(int n) { writeConfigOnMain(n, QStringLiteral("playNum")); }
int ConfigProtocol::localPlayNum() { return SettingValue::toInt(mainValue(QStringLiteral("localPlayNum")), 0); }
void ConfigProtocol::setLocalPlayNum(int n) { writeConfigOnMain(n, QStringLiteral("localPlayNum")); }
int ConfigProtocol::completePlayNum() { return SettingValue::toInt(mainValue(QStringLiteral("completePlayNum")), 0); }
void ConfigProtocol::setCompletePlayNum(int n) { writeConfigOnMain(n, QStringLiteral("completePlayNum")); }
double ConfigProtocol::firstPlayTime() { return SettingValue::toDouble(mainValue(QStringLiteral("firstPlayTime")), 0.0); }
void ConfigProtocol::setFirstPlayTime(double t) { writeConfigOnMain(t, QStringLiteral("firstPlayTime")); }
double ConfigProtocol::playTotalTime() { return SettingValue::toDouble(mainValue(QStringLiteral("playTotalTime")), 0.0); }
void ConfigProtocol::setPlayTotalTime(double t) { writeConfigOnMain(t, QStringLiteral("playTotalTime")); }

QString ConfigProtocol::GetSyndate() { return SettingValue::toText(mainValue(QStringLiteral("SynDate"))); }

void ConfigProtocol::SetSynDate()
{
    platform::performOnMain(
        [] {
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(platform::Clock::instance().nowMs());
            writeConfig(now.toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("SynDate"));
        },
        true);
}

// --- Objects --------------------------------------------------------------------------------

QVariantList ConfigProtocol::installDateAndUpdateDate()
{
    return mainValue(QStringLiteral("InstallDateAndUpdateDate")).toList();
}

void ConfigProtocol::setInstallDateAndUpdateDate(const QVariant& installDate, const QVariant& updateDate)
{
    QVariantList dates;
    if (installDate.isValid()) {
        dates.append(installDate);
        if (updateDate.isValid())
            dates.append(updateDate);
    }
    writeConfig(dates, QStringLiteral("InstallDateAndUpdateDate"));
}

QVariant ConfigProtocol::guidStatistic() { return mainValue(QStringLiteral("guidStatistic")); }

void ConfigProtocol::setGUID(const QVariant& guid)
{
    if (guid.isValid() && !(guid.typeId() == QMetaType::QString && guid.toString().isNull()))
        writeConfig(guid, QStringLiteral("guidStatistic"));
}

// --- Secrets and carrier --------------------------------------------------------------------

QString ConfigProtocol::secretText(const QString& key, const QString& builtIn)
{
    return SettingValue::toText(mainValue(key), builtIn);
}

QByteArray ConfigProtocol::secretBytes(const QString& key, const QByteArray& builtIn)
{
    const QVariant stored = mainValue(key);
    return stored.isValid() ? stored.toByteArray() : builtIn;
}

QString ConfigProtocol::clientSignSalt()
{
    return secretText(QStringLiteral("clientSignSalt"), QStringLiteral("tavrin947"));
}

QString ConfigProtocol::carrierCountryCode() { return SettingValue::toText(mainValue(QStringLiteral("carrierCountryCode"))); }
void ConfigProtocol::setCarrierCountryCode(const QString& code) { writeConfig(SettingValue::fromText(code), QStringLiteral("carrierCountryCode")); }
QString ConfigProtocol::carrierNetworkCode() { return SettingValue::toText(mainValue(QStringLiteral("carrierNetworkCode"))); }
void ConfigProtocol::setCarrierNetworkCode(const QString& code) { writeConfig(SettingValue::fromText(code), QStringLiteral("carrierNetworkCode")); }

// --- Account file: numbers and per-user qualities -------------------------------------------

QVariant ConfigProtocol::getUserGrade() { return userValue(QStringLiteral("userGrade")); }
void ConfigProtocol::setUserGrade(int grade) { writeUserMessage(grade, QStringLiteral("userGrade")); }

QString ConfigProtocol::perUserKey()
{
    const QString user = loggedInUserId();
    return user.isEmpty() ? QStringLiteral("0") : user;
}

std::function<QVariant(const QVariant&)> ConfigProtocol::perUserEntry(const QVariant& value)
{
    return [user = perUserKey(), value](const QVariant& stored) {
        QVariantMap perUser = SettingValue::toMap(stored);
        perUser.insert(user, value);
        return QVariant(perUser);
    };
}

int ConfigProtocol::perUserQuality(const QString& key, int absent)
{
    const QVariantMap perUser = SettingValue::toMap(userValue(key));
    return SettingValue::toInt(perUser.value(perUserKey()), absent);
}

void ConfigProtocol::setPerUserQuality(const QString& key, int quality)
{
    updateUserMessage(key, perUserEntry(quality));
}

int ConfigProtocol::getUserTryListenQualityIn3G() { return perUserQuality(QStringLiteral("UserTryListenQualityIn3G"), 1); }
void ConfigProtocol::setUserTryListenQualityIn3G(int q) { setPerUserQuality(QStringLiteral("UserTryListenQualityIn3G"), q); }
int ConfigProtocol::getUserTryListenQualityInWIFI() { return perUserQuality(QStringLiteral("UserTryListenQualityInWIFI"), 2); }
void ConfigProtocol::setUserTryListenQualityInWIFI(int q) { setPerUserQuality(QStringLiteral("UserTryListenQualityInWIFI"), q); }

int ConfigProtocol::getUserTryListenQuality()
{
    return StatisticInfo::networkType() == QLatin1String("2") ? getUserTryListenQualityInWIFI()
                                                              : getUserTryListenQualityIn3G();
}
