// The typed keys of the settings store. Keys are stored exactly as spelled here.
#include "settings/ConfigProtocol.h"

#include "foundation/StatisticInfo.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "settings/SettingValue.h"

#include <QDateTime>

using Qt::StringLiterals::operator""_s;

namespace {

// Typed reads of one key of the main settings or the account file; the second argument is the
// answer when the key is absent.
QVariant mainAt(const QString& key) { return ConfigProtocol::LoadConfigValues().value(key); }
// The main settings and the account file are two separate stores, so a key written to one is not
// found through the other. Each read asks the loader again and nothing is kept here, so two reads
// in a row may give different answers if a write lands between them. A key that is absent comes
// back as an invalid QVariant.
QVariant userAt(const QString& key) { return ConfigProtocol::LoadUserMessage().value(key); }
// The fallback is handed in at every call and is never written back, so a getter does not create
// its key. Changing a default therefore changes the answer for everyone whose store lacks the key,
// while stored values stay as they are.
bool mainBool(const QString& key, bool absent) { return SettingValue::toBool(mainAt(key), absent); }
int mainInt(const QString& key, int absent) { return SettingValue::toInt(mainAt(key), absent); }
qint64 mainInt64(const QString& key, qint64 absent) { return SettingValue::toInt64(mainAt(key), absent); }
float mainFloat(const QString& key, float absent) { return SettingValue::toFloat(mainAt(key), absent); }
double mainDouble(const QString& key, double absent) { return SettingValue::toDouble(mainAt(key), absent); }
// Text has a default fallback of a null QString, so a caller that needs something visible for a
// missing key must pass its own, as installVersion does with "0".
QString mainText(const QString& key, const QString& absent = QString())
{
    return SettingValue::toText(mainAt(key), absent);
}
// There is no fallback argument for maps; a caller that must tell a missing key from a stored map
// has to use mainAt and test isValid.
QVariantMap mainMap(const QString& key) { return SettingValue::toMap(mainAt(key)); }
// A page's remembered sub-tab: absent reads as 0. A value that reads back already costs no write
// of the file: screens set their sub-tab as they are built, on the main thread, and every write
// waits for the disk (on a slow disk a second, before the first window could paint).
constexpr int kNoSubTab = 0;
// Reading with the same constant that clearSubTabIndexes writes makes a missing key and a stored 0
// mean the same thing. The skipped writes below depend on that.
int subTabIndex(const QString& key) { return mainInt(key, kNoSubTab); }
void setSubTabIndex(const QString& key, int value)
{
    // With the key absent, setting 0 writes nothing and the key stays absent; setting 2 writes it,
    // and setting 2 again is skipped. The comparison uses the value as read, after its conversion
    // to int.
    if (subTabIndex(key) != value)
        ConfigProtocol::writeConfig(value, key);
}
bool userBool(const QString& key, bool absent) { return SettingValue::toBool(userAt(key), absent); }
// Like mainText, but on the account file and without a choice of fallback.
QString userText(const QString& key) { return SettingValue::toText(userAt(key)); }
// Text setters pass through this, so that text is stored by fromText, the counterpart of the
// toText that the getters use. A new text key should use both halves, not just one.
QVariant textValue(const QString& text) { return SettingValue::fromText(text); }

} // namespace

// --- Main settings ------------------------------------------------------------------------

bool ConfigProtocol::GetAutoDownHeadPic() { return mainBool(u"AotoDownHeadPic"_s, false); }
// The spelling "Aoto" is part of the stored key. Changing it in one method would part the setter
// from its getter, and changing it in both would leave the saved choice behind and bring the
// default back.
void ConfigProtocol::SetAutoDownHeadPic(bool on) { writeConfig(on, u"AotoDownHeadPic"_s); }
bool ConfigProtocol::isActive() { return mainBool(u"active"_s, false); }
void ConfigProtocol::setActive(bool on) { writeConfig(on, u"active"_s); }
bool ConfigProtocol::isDeepActive() { return mainBool(u"deepActive"_s, false); }
void ConfigProtocol::setDeepActive(bool on) { writeConfig(on, u"deepActive"_s); }
bool ConfigProtocol::isWeekActive() { return mainBool(u"weekActive"_s, false); }
void ConfigProtocol::setWeekActive(bool on) { writeConfig(on, u"weekActive"_s); }
bool ConfigProtocol::isMonthActive() { return mainBool(u"monthActive"_s, false); }
void ConfigProtocol::setMonthActive(bool on) { writeConfig(on, u"monthActive"_s); }
bool ConfigProtocol::isQuarterActive() { return mainBool(u"quarterActive"_s, false); }
void ConfigProtocol::setQuarterActive(bool on) { writeConfig(on, u"quarterActive"_s); }
bool ConfigProtocol::startSuccess() { return mainBool(u"StartSucess"_s, false); }
void ConfigProtocol::setStartSucess(bool on) { writeConfig(on, u"StartSucess"_s); }
// The key carries a number that the method name does not show. A different key would start without
// a stored value, so this would read false again until the setter is called.
bool ConfigProtocol::isVerNoPopScoreWin() { return mainBool(u"isVer3510NoPopScoreWin"_s, false); }
void ConfigProtocol::setVerNoPopScoreWin(bool on) { writeConfig(on, u"isVer3510NoPopScoreWin"_s); }
bool ConfigProtocol::isVerTodayNoPopScoreWin() { return mainBool(u"isVer3510TodayNoPopScoreWin"_s, false); }
void ConfigProtocol::setVerTodayNoPopScoreWin(bool on) { writeConfig(on, u"isVer3510TodayNoPopScoreWin"_s); }
bool ConfigProtocol::isOffline() { return mainBool(u"isOffline"_s, false); }
void ConfigProtocol::setIsOffline(bool on) { writeConfig(on, u"isOffline"_s); }
bool ConfigProtocol::GetAutoPlayMusic() { return mainBool(u"AotoPlayMusic"_s, false); }
void ConfigProtocol::SetAutoPlayMusic(bool on) { writeConfig(on, u"AotoPlayMusic"_s); }
bool ConfigProtocol::GetShakeSwithchMusic() { return mainBool(u"ShakeSwithchMusic"_s, false); }
void ConfigProtocol::SetShakeSwithchMusic(bool on) { writeConfig(on, u"ShakeSwithchMusic"_s); }
bool ConfigProtocol::isMergerCollection() { return mainBool(u"IsMergerCollection"_s, false); }
void ConfigProtocol::setIsMergerCollection(bool on) { writeConfig(on, u"IsMergerCollection"_s); }
bool ConfigProtocol::GetAutoShowAlbumPic() { return mainBool(u"AotoShowAlbumPic"_s, false); }
void ConfigProtocol::SetAutoShowAlbumPic(bool on) { writeConfig(on, u"AotoShowAlbumPic"_s); }
bool ConfigProtocol::GetAutoDownVlr() { return mainBool(u"AotoDownVlr"_s, false); }
void ConfigProtocol::SetAutoDownVlr(bool on) { writeConfig(on, u"AotoDownVlr"_s); }
bool ConfigProtocol::GetAutoLight() { return mainBool(u"AotoLight"_s, false); }
void ConfigProtocol::SetAutoLight(bool on) { writeConfig(on, u"AotoLight"_s); }
bool ConfigProtocol::GetAutoWrie() { return mainBool(u"AutoWrie"_s, false); }
// Getter and setter spell their own names differently, but both use the key "AutoWrie", and that
// shared key is what ties them together.
void ConfigProtocol::SetAutoWire(bool on) { writeConfig(on, u"AutoWrie"_s); }
bool ConfigProtocol::GetAutoUpdata() { return mainBool(u"AutoUpdata"_s, false); }
void ConfigProtocol::SetAutoUpdata(bool on) { writeConfig(on, u"AutoUpdata"_s); }
bool ConfigProtocol::GetAutoSynIPodMusic() { return mainBool(u"AutoSynIPodMusic"_s, false); }
void ConfigProtocol::SetAutoSynIPodMusic(bool on) { writeConfig(on, u"AutoSynIPodMusic"_s); }
bool ConfigProtocol::isRockNextSong() { return mainBool(u"rockNextSong"_s, false); }
void ConfigProtocol::setRockNextSong(bool on) { writeConfig(on, u"rockNextSong"_s); }
bool ConfigProtocol::isInstallStatistic() { return mainBool(u"InstallStatis"_s, false); }
void ConfigProtocol::setInstallStatistic(bool on) { writeConfig(on, u"InstallStatis"_s); }
bool ConfigProtocol::getFavorOffline() { return mainBool(u"favorOffline"_s, false); }
void ConfigProtocol::setFavorOffline(bool on) { writeConfig(on, u"favorOffline"_s); }
// Unlike the flags above, this one is on until someone stores false, because a missing key reads
// as true.
bool ConfigProtocol::playHelloMubix() { return mainBool(u"playHelloMubixV2"_s, true); }
// Passes on the result of writeConfig, which the other setters here drop, so a caller can react to
// it.
bool ConfigProtocol::setPlayHelloMubx(bool on) { return writeConfig(on, u"playHelloMubixV2"_s); }
bool ConfigProtocol::helloMubixActive() { return mainBool(u"helloMubixActive"_s, true); }
void ConfigProtocol::setHelloMubixAcitve(bool on) { writeConfig(on, u"helloMubixActive"_s); }
// The tip flags from here on read true when their key is absent, so a new store shows them as
// pending, and a tip goes away once false has been stored. Five of them also feed getIsAppNewTip,
// so clearing one of those can change that combined answer too.
bool ConfigProtocol::getIsSkinColorNewTip() { return mainBool(u"isSkinColorNewTip"_s, true); }
void ConfigProtocol::setIsSkinColorNewTip(bool on) { writeConfig(on, u"isSkinColorNewTip"_s); }
bool ConfigProtocol::getIsListenCacheNewTip() { return mainBool(u"isListenCacheNewTip"_s, true); }
void ConfigProtocol::setIsListenCacheNewTip(bool on) { writeConfig(on, u"isListenCacheNewTip"_s); }
bool ConfigProtocol::getIsMusicTransferNewTip() { return mainBool(u"isMusicTransferNewTip"_s, true); }
void ConfigProtocol::setIsMusicTransferNewTip(bool on) { writeConfig(on, u"isMusicTransferNewTip"_s); }
bool ConfigProtocol::getIsMVHelpNewTip() { return mainBool(u"isMVHelpNewTip"_s, true); }
void ConfigProtocol::setIsMVHelpNewTip(bool on) { writeConfig(on, u"isMVHelpNewTip"_s); }
bool ConfigProtocol::getIsSyncFileNewTip() { return mainBool(u"isSyncFileNewTip"_s, true); }
void ConfigProtocol::setIsSyncFileNewTip(bool on) { writeConfig(on, u"isSyncFileNewTip"_s); }
bool ConfigProtocol::getIsUserHelpNewTip() { return mainBool(u"isUserHelpNewTip"_s, true); }
void ConfigProtocol::setIsUserHelpNewTip(bool on) { writeConfig(on, u"isUserHelpNewTip"_s); }
bool ConfigProtocol::getIsMVNewTip() { return mainBool(u"isMVNewTip"_s, true); }
void ConfigProtocol::setIsMVNewTip(bool on) { writeConfig(on, u"isMVNewTip"_s); }
bool ConfigProtocol::getIsNEWSingerTip() { return mainBool(u"isNewSingerTip"_s, true); }
void ConfigProtocol::setIsNEWSingerTip(bool on) { writeConfig(on, u"isNewSingerTip"_s); }
// The stored key is the shortened "isLisQuaNewTip", so searching the store for the method's name
// will not find it.
bool ConfigProtocol::getIsListenQualityNewTip() { return mainBool(u"isLisQuaNewTip"_s, true); }
void ConfigProtocol::setIsListenQualityNewTip(bool on) { writeConfig(on, u"isLisQuaNewTip"_s); }
bool ConfigProtocol::getSpaceNewTip() { return mainBool(u"isSpaceNewTip"_s, true); }
void ConfigProtocol::setSpaceNewTip(bool on) { writeConfig(on, u"isSpaceNewTip"_s); }
// The isShowDirect flags follow the same rule as the tips: absent means true, and each is switched
// off on its own by storing false.
bool ConfigProtocol::getIsShowDirectOffLine() { return mainBool(u"isShowDirectOffLine"_s, true); }
void ConfigProtocol::setIsShowDirectOffLine(bool on) { writeConfig(on, u"isShowDirectOffLine"_s); }
bool ConfigProtocol::getIsShowDirectCacheMusic() { return mainBool(u"isShowDirectCacheMusic"_s, true); }
void ConfigProtocol::setIsShowDirectCacheMusic(bool on) { writeConfig(on, u"isShowDirectCacheMusic"_s); }
bool ConfigProtocol::getIsShowDirectQuickSearch() { return mainBool(u"isShowDirectQuickSearch"_s, true); }
void ConfigProtocol::setIsShowDirectQuickSearch(bool on) { writeConfig(on, u"isShowDirectQuickSearch"_s); }
bool ConfigProtocol::getIsShowDirectQuickRegister() { return mainBool(u"isShowDirectQuickRegister"_s, true); }
void ConfigProtocol::setIsShowDirectQuickRegister(bool on) { writeConfig(on, u"isShowDirectQuickRegister"_s); }
bool ConfigProtocol::getIsShowDirectLyric() { return mainBool(u"isShowDirectLyric"_s, true); }
void ConfigProtocol::setIsShowDirectLyric(bool on) { writeConfig(on, u"isShowDirectLyric"_s); }
bool ConfigProtocol::getIsShowDirectClassification() { return mainBool(u"isShowDirectClassification"_s, true); }
void ConfigProtocol::setIsShowDirectClassification(bool on) { writeConfig(on, u"isShowDirectClassification"_s); }
bool ConfigProtocol::getIsShowDirectSingerSearch() { return mainBool(u"isShowDirectSingerSearch"_s, true); }
void ConfigProtocol::setIsShowDirectSingerSearch(bool on) { writeConfig(on, u"isShowDirectSingerSearch"_s); }
bool ConfigProtocol::getIsCheckUserInfo() { return mainBool(u"isCheckUserInfo"_s, true); }
void ConfigProtocol::setIsCheckUserInfo(bool on) { writeConfig(on, u"isCheckUserInfo"_s); }
int ConfigProtocol::songQuality() { return mainInt(u"songQuality"_s, 0); }
void ConfigProtocol::setSongQuality(int value) { writeConfig(value, u"songQuality"_s); }
int ConfigProtocol::lyricWinMode() { return mainInt(u"lyricWinMode"_s, 0); }
void ConfigProtocol::setLyricWinMode(int value) { writeConfig(value, u"lyricWinMode"_s); }
int ConfigProtocol::getVersionUpdateReminCount() { return mainInt(u"versionUpdateReminCount"_s, 0); }
void ConfigProtocol::setVersionUpdateReminCount(int value) { writeConfig(value, u"versionUpdateReminCount"_s); }
int ConfigProtocol::getSingerVersion() { return mainInt(u"singersVersion"_s, 0); }
void ConfigProtocol::setSingerVersion(int value) { writeConfig(value, u"singersVersion"_s); }
int ConfigProtocol::getCurrentVersion() { return mainInt(u"currentVersion"_s, 0); }
void ConfigProtocol::setCurrentVersion(int value) { writeConfig(value, u"currentVersion"_s); }
int ConfigProtocol::getServerVersion() { return mainInt(u"serverVersion"_s, 0); }
void ConfigProtocol::setServerVersion(int value) { writeConfig(value, u"serverVersion"_s); }
int ConfigProtocol::getStackIndex() { return mainInt(u"StackIndex"_s, 0); }
void ConfigProtocol::setStackIndex(int value) { writeConfig(value, u"StackIndex"_s); }
// The four sub-tab indexes go through subTabIndex and setSubTabIndex instead of mainInt and
// writeConfig, to get the skipped write. Their keys are spelled again in clearSubTabIndexes, so a
// renamed or added key has to be changed there as well.
int ConfigProtocol::getLocalMusicIndex() { return subTabIndex(u"LocalMusicIndex"_s); }
void ConfigProtocol::setLocalMusicIndex(int value) { setSubTabIndex(u"LocalMusicIndex"_s, value); }
int ConfigProtocol::getSingerIndex() { return subTabIndex(u"SingerIndex"_s); }
void ConfigProtocol::setSingerIndex(int value) { setSubTabIndex(u"SingerIndex"_s, value); }
int ConfigProtocol::getRadioIndex() { return subTabIndex(u"RadioIndex"_s); }
void ConfigProtocol::setRadioIndex(int value) { setSubTabIndex(u"RadioIndex"_s, value); }
int ConfigProtocol::getMVIndex() { return subTabIndex(u"MVIndex"_s); }
void ConfigProtocol::setMVIndex(int value) { setSubTabIndex(u"MVIndex"_s, value); }
// Resets the sub-tabs picked by the flags in which, gathering the changes first so that they go
// out in a single call instead of one write for each key.
void ConfigProtocol::clearSubTabIndexes(SubTabIndexes which)
{
    QVariantMap cleared;
    // Pairs each flag with the key it stands for. A wrong pairing would compile and quietly reset
    // a different page, so the order inside each pair matters, while the order of the pairs does
    // not.
    for (const auto& [named, key] : {std::pair{which.localMusic, u"LocalMusicIndex"_s}, std::pair{which.singer, u"SingerIndex"_s},
                                     std::pair{which.radio, u"RadioIndex"_s}, std::pair{which.mv, u"MVIndex"_s}}) {
        // An index that already reads 0 is left out, whether it is stored as 0 or absent. With
        // localMusic and radio set, LocalMusicIndex at 2 and RadioIndex at 0, the map ends up
        // holding just LocalMusicIndex = 0; a SingerIndex of 3 is untouched because its flag is
        // off.
        if (named && subTabIndex(key) != kNoSubTab)
            cleared.insert(key, kNoSubTab);
    }
    // This is reached even when nothing needed clearing, in which case the map handed over is
    // empty.
    writeConfigValues(cleared);
}
int ConfigProtocol::getChinaIp() { return mainInt(u"chinaIp"_s, 0); }
void ConfigProtocol::saveChinaIp(int value) { writeConfig(value, u"chinaIp"_s); }
int ConfigProtocol::getUnicomState() { return mainInt(u"unicomState"_s, 0); }
void ConfigProtocol::setUnicomState(int value) { writeConfig(value, u"unicomState"_s); }
// An absent key reads as 1 here, not as 0 like most of the neighbouring numbers, so 0 is a value
// that has to be stored on purpose.
int ConfigProtocol::cacheRankType() { return mainInt(u"cacheRankType"_s, 1); }
void ConfigProtocol::setCacheRankType(int value) { writeConfig(value, u"cacheRankType"_s); }
int ConfigProtocol::GetAutoExit() { return mainInt(u"AotoExit"_s, 0); }
void ConfigProtocol::SetAutoExit(int value) { writeConfig(value, u"AotoExit"_s); }
int ConfigProtocol::shareSongCount() { return mainInt(u"shareSongCount"_s, 0); }
void ConfigProtocol::setShareSongCount(int value) { writeConfig(value, u"shareSongCount"_s); }
int ConfigProtocol::getSortType() { return mainInt(u"sortType"_s, 0); }
void ConfigProtocol::setSortType(int value) { writeConfig(value, u"sortType"_s); }
int ConfigProtocol::getViewTagLastExit() { return mainInt(u"viewTagLastExit"_s, 0); }
void ConfigProtocol::setViewTagLastExit(int value) { writeConfig(value, u"viewTagLastExit"_s); }
// The key "viewLastExitTag" is a different entry from "viewTagLastExit" just above. The two names
// are easy to swap, and writing one does not affect the other.
int ConfigProtocol::getNewLastExitTag() { return mainInt(u"viewLastExitTag"_s, 0); }
void ConfigProtocol::setNewLastExitTag(int value) { writeConfig(value, u"viewLastExitTag"_s); }
int ConfigProtocol::getOfflineType() { return mainInt(u"offlineType"_s, 0); }
void ConfigProtocol::setOfflineType(int value) { writeConfig(value, u"offlineType"_s); }
// Kept apart from "serverVersion", so setServerVersion does not move this record and the two
// values can differ.
int ConfigProtocol::serverLatestVerRecord() { return mainInt(u"serverVersionRecord"_s, 0); }
void ConfigProtocol::setServerLatestsVerRecord(int value) { writeConfig(value, u"serverVersionRecord"_s); }
int ConfigProtocol::getSubedYear() { return mainInt(u"subedYear"_s, 0); }
void ConfigProtocol::setSubedYear(int value) { writeConfig(value, u"subedYear"_s); }
int ConfigProtocol::getSubedMonth() { return mainInt(u"subedMonth"_s, 0); }
void ConfigProtocol::setSubedMonth(int value) { writeConfig(value, u"subedMonth"_s); }
int ConfigProtocol::getSubedDay() { return mainInt(u"subedDay"_s, 0); }
void ConfigProtocol::setSubedDay(int value) { writeConfig(value, u"subedDay"_s); }
int ConfigProtocol::getUnSubedYear() { return mainInt(u"unSubedYear"_s, 0); }
void ConfigProtocol::setUnSubedYear(int value) { writeConfig(value, u"unSubedYear"_s); }
int ConfigProtocol::getUnSubedMonth() { return mainInt(u"unSubedMonth"_s, 0); }
void ConfigProtocol::setUnSubedMonth(int value) { writeConfig(value, u"unSubedMonth"_s); }
int ConfigProtocol::getUnSubedDay() { return mainInt(u"unSubedDay"_s, 0); }
void ConfigProtocol::setUnSubedDay(int value) { writeConfig(value, u"unSubedDay"_s); }
int ConfigProtocol::getCurDay() { return mainInt(u"curDay"_s, 0); }
void ConfigProtocol::setCurDay(int value) { writeConfig(value, u"curDay"_s); }
int ConfigProtocol::lyricFontSizeFlag() { return mainInt(u"lyricFontSizeFlag"_s, 1); }
void ConfigProtocol::setLyricFontSizeFlag(int value) { writeConfig(value, u"lyricFontSizeFlag"_s); }
int ConfigProtocol::getOfflineQuality() { return mainInt(u"offlineQuality"_s, 1); }
void ConfigProtocol::setOfflineQuality(int value) { writeConfig(value, u"offlineQuality"_s); }
// A missing month reads as 1 while a missing day in getCurDay reads as 0. Month and day are
// separate keys with separate writes, so a caller that changes both must call both setters, and a
// reader in between can see one new and one old value.
int ConfigProtocol::getCurMonth() { return mainInt(u"curMonth"_s, 1); }
void ConfigProtocol::setCurMonth(int value) { writeConfig(value, u"curMonth"_s); }
float ConfigProtocol::GetShakeValue() { return mainFloat(u"ShakeValue"_s, 0.0f); }
void ConfigProtocol::SetShakeValue(float value) { writeConfig(value, u"ShakeValue"_s); }
// The key is "lastPlayTime", without the "Up" of the method name.
double ConfigProtocol::lastUpPlayTime() { return mainDouble(u"lastPlayTime"_s, 0.0); }
void ConfigProtocol::setLastUpPlayTime(double value) { writeConfig(value, u"lastPlayTime"_s); }
double ConfigProtocol::firstStartTime() { return mainDouble(u"firstStartTime"_s, 0.0); }
void ConfigProtocol::setFirstStartTime(double value) { writeConfig(value, u"firstStartTime"_s); }
double ConfigProtocol::lastPopScoreWinTime() { return mainDouble(u"lastPopScoreWinTime"_s, 0.0); }
void ConfigProtocol::setLastPopScoreWinTime(double value) { writeConfig(value, u"lastPopScoreWinTime"_s); }
// The three save totals are 64-bit on the way in and on the way out. Going through mainInt would
// limit them to 2147483647, so they need mainInt64.
qint64 ConfigProtocol::getSaveToday() { return mainInt64(u"saveToday"_s, 0); }
void ConfigProtocol::setSaveToday(qint64 value) { writeConfig(value, u"saveToday"_s); }
qint64 ConfigProtocol::getSaveMonth() { return mainInt64(u"saveMonth"_s, 0); }
void ConfigProtocol::setSaveMonth(qint64 value) { writeConfig(value, u"saveMonth"_s); }
qint64 ConfigProtocol::getSaveTotal() { return mainInt64(u"saveTotal"_s, 0); }
void ConfigProtocol::setSaveTotal(qint64 value) { writeConfig(value, u"saveTotal"_s); }
QString ConfigProtocol::appVersion() { return mainText(u"versionV2"_s); }
void ConfigProtocol::setAppVersion(const QString& text) { writeConfig(textValue(text), u"versionV2"_s); }
QString ConfigProtocol::getPhone() { return mainText(u"phone"_s); }
void ConfigProtocol::setPhone(const QString& text) { writeConfig(textValue(text), u"phone"_s); }
// A missing version reads as the text "0", not as an empty text, so comparing with "0" is how to
// recognise that none was stored. lastVersion follows the same rule.
QString ConfigProtocol::installVersion() { return mainText(u"InstallVersion"_s, u"0"_s); }
void ConfigProtocol::setInstallVersion(const QString& text) { writeConfig(textValue(text), u"InstallVersion"_s); }
QString ConfigProtocol::lastVersion() { return mainText(u"LastVersion"_s, u"0"_s); }
void ConfigProtocol::setLastVersion(const QString& text) { writeConfig(textValue(text), u"LastVersion"_s); }
QString ConfigProtocol::installTime() { return mainText(u"InstallTime"_s, u""_s); }
void ConfigProtocol::setInstallTime(const QString& text) { writeConfig(textValue(text), u"InstallTime"_s); }
// The colour is stored and returned as text with a "0x" prefix, so it is up to the caller to turn
// it into a colour. Nothing here checks the format, neither when reading nor when writing.
QString ConfigProtocol::lyricFrontColor() { return mainText(u"lyricFrontColorV3"_s, u"0x0da6fe"_s); }
void ConfigProtocol::setLyricFrontColor(const QString& text) { writeConfig(textValue(text), u"lyricFrontColorV3"_s); }
// Returned as stored, without conversion. The caller gets an invalid QVariant when the key is
// absent and has to check for it before use.
QVariant ConfigProtocol::recentUserActionStatisticDate() { return mainAt(u"actionRecentStatistic"_s); }
void ConfigProtocol::setRecentActionStatisticDate(const QVariant& value)
{
    writeConfig(value, u"actionRecentStatistic"_s);
}
QVariantMap ConfigProtocol::getLocalCollectionImageDict() { return mainMap(u"localCollectionImagePathDict"_s); }
// Replaces the whole stored map. To add one image, read the map with the getter, insert the entry
// and pass the complete map back; passing just the new entry would drop the others.
void ConfigProtocol::setLocalCollectionImageDict(const QVariantMap& dict)
{
    writeConfig(dict, u"localCollectionImagePathDict"_s);
}
QVariantMap ConfigProtocol::getNetCollectionImageDict() { return mainMap(u"netCollectionImagePathDict"_s); }
void ConfigProtocol::setNetCollectionImageDict(const QVariantMap& dict)
{
    writeConfig(dict, u"netCollectionImagePathDict"_s);
}

// --- Account file -------------------------------------------------------------------------

bool ConfigProtocol::getIsLogin() { return userBool(u"isLogin"_s, false); }
// From here on the pairs use userAt or userText for reading and writeUserMessage for writing.
// Using writeConfig by mistake would put the value into the main settings, where these getters do
// not look.
void ConfigProtocol::setIsLogin(bool on) { writeUserMessage(on, u"isLogin"_s); }
bool ConfigProtocol::getIsAutoLogin() { return userBool(u"userIsAutoLogin"_s, false); }
void ConfigProtocol::setIsAutoLogin(bool on) { writeUserMessage(on, u"userIsAutoLogin"_s); }
bool ConfigProtocol::getIsSavePassWord() { return userBool(u"userIsRemenberPwd"_s, false); }
void ConfigProtocol::setIsSavePassWord(bool on) { writeUserMessage(on, u"userIsRemenberPwd"_s); }
QString ConfigProtocol::getUserNameMessage() { return userText(u"userName"_s); }
void ConfigProtocol::setUserNameMessage(const QString& text) { writeUserMessage(textValue(text), u"userName"_s); }
QVariant ConfigProtocol::getUserLoginType() { return userAt(u"UserLoginType"_s); }
// The value is stored as given and read back as a plain QVariant, so both sides have to agree on
// its type themselves.
void ConfigProtocol::setUserLoginType(const QVariant& value) { writeUserMessage(value, u"UserLoginType"_s); }
QString ConfigProtocol::getUserId() { return userText(u"userId"_s); }
void ConfigProtocol::setUserId(const QString& text) { writeUserMessage(textValue(text), u"userId"_s); }
QString ConfigProtocol::getUserEmail() { return userText(u"userEmail"_s); }
void ConfigProtocol::setUserEmail(const QString& text) { writeUserMessage(textValue(text), u"userEmail"_s); }
QString ConfigProtocol::getUsercontact() { return userText(u"userContact"_s); }
void ConfigProtocol::setUserContact(const QString& text) { writeUserMessage(textValue(text), u"userContact"_s); }
QString ConfigProtocol::getUserSignValue() { return userText(u"userSignValue"_s); }
void ConfigProtocol::setUserSignValue(const QString& text) { writeUserMessage(textValue(text), u"userSignValue"_s); }
QVariant ConfigProtocol::getUserPlayListAndSong() { return userAt(u"userPlayList"_s); }
void ConfigProtocol::setUserPlayListAndSong(const QVariant& value) { writeUserMessage(value, u"userPlayList"_s); }
QVariant ConfigProtocol::getisLoadIntructionPage() { return userAt(u"isLoadIntructionPage"_s); }
// Despite the different names, this is the setter for getisLoadIntructionPage; the common key
// "isLoadIntructionPage" links the two.
void ConfigProtocol::setUserInductionPageView(const QVariant& value)
{
    writeUserMessage(value, u"isLoadIntructionPage"_s);
}

// --- Keys with rules of their own -----------------------------------------------------------

bool ConfigProtocol::hasSleepTimerTipShown() { return mainBool(u"firstSleepTimerTipHasShown"_s, false); }
// Takes no argument because the flag goes one way: the call can mark the tip as shown but not take
// that back. The number 1 is stored, and the getter turns it into true through toBool.
void ConfigProtocol::setFirstSleepTimerTipHasShown() { writeConfig(1, u"firstSleepTimerTipHasShown"_s); }
bool ConfigProtocol::getFirstWifiOffline() { return mainBool(u"firstWifiOffline"_s, true); }
// Stores the number 1 or 0 where most flags store a bool; the getter reads it through toBool.
// Absent reads as true, so "first" holds until false is passed in.
void ConfigProtocol::setFirstWifiOffline(bool on) { writeConfig(on ? 1 : 0, u"firstWifiOffline"_s); }
bool ConfigProtocol::getFirstAllNetOffline() { return mainBool(u"firstAllNetOffline"_s, true); }
void ConfigProtocol::setFirstAllNetOffline(bool on) { writeConfig(on ? 1 : 0, u"firstAllNetOffline"_s); }

// The app version is part of the key, so version "4.2" would use "ScanMusicDone4.2". After an
// update the key is a new one and has no value yet, which makes the scan count as not done again.
// Entries of earlier versions stay in the store.
static QString scanMusicDoneKey() { return u"ScanMusicDone%1"_s.arg(StatisticInfo::appVersion()); }
// The presence of the key is the answer, not its value: a stored false would count as done too.
// Resetting the state would mean removing the key.
bool ConfigProtocol::isScanMusicDone() { return mainAt(scanMusicDoneKey()).isValid(); }
void ConfigProtocol::setScanMusicDone() { writeConfig(true, scanMusicDoneKey()); }

// True while at least one of these five tips is pending. As each of them defaults to true, a new
// store answers true, and it takes a stored false in all five to turn it off. The MV, MV help,
// singer, listening quality and space tips are not part of it, so a new tip must be added here if
// it should count.
bool ConfigProtocol::getIsAppNewTip()
{
    return getIsSkinColorNewTip() || getIsMusicTransferNewTip() || getIsSyncFileNewTip() || getIsUserHelpNewTip()
        || getIsListenCacheNewTip();
}

int ConfigProtocol::nowVersion() { return mainInt(u"nowVersion"_s, 0); }

int ConfigProtocol::playMode()
{
    const int mode = mainInt(u"playMode"_s, 0);
    // A stored 3 is reported as 0, and other values pass unchanged. After setPlayMode(3) the store
    // holds 3 but playMode() returns 0, so the value read need not be the value written. The
    // mapping is done on reading, which also covers a 3 that was stored earlier.
    return mode == 3 ? 0 : mode;
}
void ConfigProtocol::setPlayMode(int mode) { writeConfig(mode, u"playMode"_s); }

int ConfigProtocol::lyricFontSize()
{
    // The fallback 16 covers a missing key alone; the next line is needed for a size that is
    // stored but unusable.
    const int size = mainInt(u"lyricFontSize"_s, 16);
    // A stored 0 or -4 gives 16, while 20 stays 20. There is no upper limit, and the setter stores
    // what it gets, so the check has to stay on the reading side.
    return size <= 0 ? 16 : size;
}
void ConfigProtocol::setLyricFontSize(int size) { writeConfig(size, u"lyricFontSize"_s); }

// The answer is a constant and the store is not consulted, so the value written by
// setListenSongQuality under its key does not influence it.
int ConfigProtocol::listenSongQuality() { return 0; }
void ConfigProtocol::setListenSongQuality(int q) { writeConfig(q, u"listenSongQuality"_s); }
int ConfigProtocol::downloadSongQuality() { return 0; }
void ConfigProtocol::setDownloadSongQuality(int q) { writeConfig(q, u"downloadSongQuality"_s); }
bool ConfigProtocol::lyricLarge() { return true; }
void ConfigProtocol::setLyricLarge(bool on) { writeConfig(on, u"lyricLarge"_s); }
QString ConfigProtocol::lyricBackColor() { return u"0xffffff"_s; }
void ConfigProtocol::setLyricBackColor(const QString& c) { writeConfig(textValue(c), u"lyricBackColorV2"_s); }
bool ConfigProtocol::isSaveFileWhenBuffered() { return false; }

void ConfigProtocol::setSaveFileWhenBuffered(bool on)
{
    // This key holds a map from user to flag, not a single bool. perUserEntry builds the function
    // that changes just the current user's entry, so the choices of other users on the same device
    // survive. The map lives in the main settings, unlike the per-user qualities, which are in the
    // account file.
    updateConfig(u"saveFileWhenBufferedWithUser"_s, perUserEntry(on));
}

QString ConfigProtocol::channelFlag() { return mainText(u"channelFlag"_s); }

// --- Play counters: written on the main thread, the caller does not wait --------------------

void ConfigProtocol::writeConfigOnMain(const QVariant& value, const QString& key)
{
    // Value and key are captured by copy because the caller may have returned, and its own objects
    // may be gone, before the write runs. References here would dangle.
    platform::performOnMain([value, key] { writeConfig(value, key); }, false);
}

int ConfigProtocol::playNum() { return mainInt(u"playNum"_s, 0); }
// Takes the new total, not an increment. As the caller does not wait, a read straight afterwards
// can still give the old number: two quick rounds of reading 5 and setting one more can both store
// 6. Counting should therefore stay in one place.
void ConfigProtocol::setPlayNum(int n) { writeConfigOnMain(n, u"playNum"_s); }
int ConfigProtocol::localPlayNum() { return mainInt(u"localPlayNum"_s, 0); }
void ConfigProtocol::setLocalPlayNum(int n) { writeConfigOnMain(n, u"localPlayNum"_s); }
int ConfigProtocol::completePlayNum() { return mainInt(u"completePlayNum"_s, 0); }
void ConfigProtocol::setCompletePlayNum(int n) { writeConfigOnMain(n, u"completePlayNum"_s); }
double ConfigProtocol::firstPlayTime() { return mainDouble(u"firstPlayTime"_s, 0.0); }
// Uses the same delayed write as the counters, so firstPlayTime may not show the new value at
// once.
void ConfigProtocol::setFirstPlayTime(double t) { writeConfigOnMain(t, u"firstPlayTime"_s); }
double ConfigProtocol::playTotalTime() { return mainDouble(u"playTotalTime"_s, 0.0); }
void ConfigProtocol::setPlayTotalTime(double t) { writeConfigOnMain(t, u"playTotalTime"_s); }

QString ConfigProtocol::GetSyndate() { return mainText(u"SynDate"_s); }

void ConfigProtocol::SetSynDate()
{
    // The last argument is true here, so unlike writeConfigOnMain the caller waits until the text
    // is written, and GetSyndate can be called right afterwards. The time is taken inside the
    // lambda, when it runs on the main thread.
    platform::performOnMain(
        [] {
            // The clock gives milliseconds since the epoch, and QDateTime turns them into local
            // time. The stored text carries no time zone, so it cannot be compared reliably with
            // text written under another zone.
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(platform::Clock::shared()->nowMs());
            // The case of the letters matters in this format: MM is the month and mm the minute.
            // Seconds are dropped, so two calls within the same minute store the same text.
            writeConfig(now.toString(u"yyyy-MM-dd HH:mm"_s), u"SynDate"_s);
        },
        true);
}

// --- Objects --------------------------------------------------------------------------------

QVariantList ConfigProtocol::installDateAndUpdateDate() { return mainAt(u"InstallDateAndUpdateDate"_s).toList(); }

// Stores both dates as one list in which position gives the meaning: the install date first, the
// update date second. The list can have zero, one or two entries, so readers must check its size
// before indexing.
void ConfigProtocol::setInstallDateAndUpdateDate(const QVariant& installDate, const QVariant& updateDate)
{
    QVariantList dates;
    // The update date is looked at only when there is an install date. Otherwise it would land in
    // the first position and be read as the install date; an update date on its own thus gives an
    // empty list.
    if (installDate.isValid()) {
        dates.append(installDate);
        if (updateDate.isValid())
            dates.append(updateDate);
    }
    // The old list is replaced in every case, even by an empty one, so calling this with an
    // invalid install date wipes the dates stored before.
    writeConfig(dates, u"InstallDateAndUpdateDate"_s);
}

QVariant ConfigProtocol::guidStatistic() { return mainAt(u"guidStatistic"_s); }

void ConfigProtocol::setGUID(const QVariant& guid)
{
    // An invalid value or a null QString is ignored, and what is stored already remains. The null
    // test is limited to QString because toString returns a null string for types it cannot
    // convert, which would turn those away as well. An empty but non-null string passes.
    if (guid.isValid() && !(guid.typeId() == QMetaType::QString && guid.toString().isNull()))
        writeConfig(guid, u"guidStatistic"_s);
}

// --- Secrets and carrier --------------------------------------------------------------------

QString ConfigProtocol::secretText(const QString& key, const QString& builtIn)
{
    // A value in the main settings takes precedence over the built-in one, which serves as the
    // fallback for a missing key.
    return SettingValue::toText(mainAt(key), builtIn);
}

QByteArray ConfigProtocol::secretBytes(const QString& key, const QByteArray& builtIn)
{
    const QVariant stored = mainAt(key);
    // Tests for the key itself, not for content, so a byte array stored as empty is returned as it
    // is and does not bring the built-in value back. Stored text is converted by toByteArray,
    // which yields UTF-8.
    return stored.isValid() ? stored.toByteArray() : builtIn;
}

QString ConfigProtocol::clientSignSalt() { return secretText(u"clientSignSalt"_s, u"tavrin947"_s); }

QString ConfigProtocol::carrierCountryCode() { return mainText(u"carrierCountryCode"_s); }
void ConfigProtocol::setCarrierCountryCode(const QString& code)
{
    writeConfig(textValue(code), u"carrierCountryCode"_s);
}
QString ConfigProtocol::carrierNetworkCode() { return mainText(u"carrierNetworkCode"_s); }
// Network codes can begin with a zero, and "01" would become 1 as a number, so the code is handled
// as text throughout.
void ConfigProtocol::setCarrierNetworkCode(const QString& code)
{
    writeConfig(textValue(code), u"carrierNetworkCode"_s);
}

// --- Account file: numbers and per-user qualities -------------------------------------------

QVariant ConfigProtocol::getUserGrade() { return userAt(u"userGrade"_s); }
// The setter takes an int, but getUserGrade returns the plain QVariant. That lets a caller tell a
// grade of 0 from no grade at all by testing isValid.
void ConfigProtocol::setUserGrade(int grade) { writeUserMessage(grade, u"userGrade"_s); }

// Names the entry for the current user in the per-user maps. Without a logged-in user it is "0",
// so everything set while logged out shares one entry, and that entry is not carried over to an
// account at login.
QString ConfigProtocol::perUserKey()
{
    const QString user = loggedInUserId();
    return user.isEmpty() ? u"0"_s : user;
}

// Builds a function that takes the stored value and returns the changed one, for updateConfig and
// updateUserMessage to apply. The user is fixed when the function is built, not when it runs, so a
// login change in between cannot send the value to the wrong entry. Both captures are copies, so
// the function may outlive the arguments.
std::function<QVariant(const QVariant&)> ConfigProtocol::perUserEntry(const QVariant& value)
{
    return [user = perUserKey(), value](const QVariant& stored) {
        QVariantMap perUser = SettingValue::toMap(stored);
        // Adds the entry or overwrites the one this user had. With {"0": 1} stored, user "42" and
        // value 2, the result is {"0": 1, "42": 2}.
        perUser.insert(user, value);
        return QVariant(perUser);
    };
}

int ConfigProtocol::perUserQuality(const QString& key, int absent)
{
    const QVariantMap perUser = SettingValue::toMap(userAt(key));
    // The fallback applies both when the key is missing and when the map has no entry for this
    // user. The logged-out entry "0" is not used as a second choice, so a new account starts from
    // the default.
    return SettingValue::toInt(perUser.value(perUserKey()), absent);
}

void ConfigProtocol::setPerUserQuality(const QString& key, int quality)
{
    // Hands over a change function instead of a finished map, so the new map is built from the
    // value that the update passes in, not from a copy read earlier.
    updateUserMessage(key, perUserEntry(quality));
}

int ConfigProtocol::getUserTryListenQualityIn3G() { return perUserQuality(u"UserTryListenQualityIn3G"_s, 1); }
void ConfigProtocol::setUserTryListenQualityIn3G(int q) { setPerUserQuality(u"UserTryListenQualityIn3G"_s, q); }
// The defaults differ by network: 2 here and 1 for 3G. Each has its own key, so setting one leaves
// the other alone.
int ConfigProtocol::getUserTryListenQualityInWIFI() { return perUserQuality(u"UserTryListenQualityInWIFI"_s, 2); }
void ConfigProtocol::setUserTryListenQualityInWIFI(int q) { setPerUserQuality(u"UserTryListenQualityInWIFI"_s, q); }

int ConfigProtocol::getUserTryListenQuality()
{
    // A network type of exactly "2" selects the WIFI quality; any other answer, including an empty
    // one, selects the 3G quality. The type is asked for on each call, so the result can change as
    // the network does and should not be kept for long. Both branches still depend on the current
    // user.
    return StatisticInfo::networkType() == QLatin1String("2") ? getUserTryListenQualityInWIFI()
                                                              : getUserTryListenQualityIn3G();
}
