#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

// The settings store: everything the application remembers between runs, kept in small
// property-list files in the documents folder, each copied from the application bundle on first
// use. Class-level operations only.
//
// "MubixConfigPlist.plist" (the main settings) is cached in memory and read and written under the
// settings lock; "TableName.plist" is read and written under the same lock; the account, crash
// and error files are rewritten whole under a lock of their own, each change read from the file
// afresh, so that concurrent setters never lose each other's changes. The crash and error files
// are read afresh on every access; the account file only when it has changed on the disk since
// it was last read (its inode, size or times differ). Every write is atomic.
//
// Value conventions: a text setting that is absent reads as a null QString and a null QString
// given to a setter removes the key; an object setting reads as an invalid QVariant when absent;
// a dictionary setting reads as an empty QVariantMap when absent.
class ConfigProtocol {
public:
    ConfigProtocol() = delete;

    // --- Files ------------------------------------------------------------------------------
    // Each returns the file's path in the documents folder, copying the bundle's file of the same
    // name there first when none exists yet.
    static QString GetConfigPath();                  // "MubixConfigPlist.plist"
    static QString GetUserMessagePath();             // "userMessageInfo.plist"
    static QString GetUserCrashMessageMessagePath(); // "CrashMessage.plist"
    static QString GetErroPath();                    // "ErroMessage.plist"
    static QString tableNamePath();                  // "TableName.plist"
    static QString GetCDNConfigPath();               // "config.xml"
    static QString GetSingerNameConfigPath();        // "singers.txt"
    static QString getSkinConfigPath();              // "Skin_0001.plist"

    // --- Server configuration document ------------------------------------------------------
    // "config.xml" is read and replaced under a lock of its own. The read gives its bytes (the
    // bundle's copy put there first when there is none; null when there is nothing to read). A
    // file larger than maxBytes is refused unread, and one whose bytes check refuses (it answers
    // why; empty for a file it takes) after the read: either is set aside as a refused settings
    // file is, and the bundle's copy is put in its place, read and checked instead (a refused
    // copy gives nothing). Of the files set aside, only the latest is kept.
    static QByteArray readCDNConfig(qint64 maxBytes, const std::function<QString(const QByteArray&)>& check = {});
    // Replaces the file atomically; false when it could not be written (the old one stays).
    static bool writeCDNConfig(const QByteArray& document);

    // --- Main settings ----------------------------------------------------------------------
    // A shallow copy of the main settings (empty when the file cannot be read).
    static QVariantMap LoadConfigValues();
    // Stores one value (an invalid value removes the key) and rewrites the file; a null key does
    // nothing. A corrupt file is first replaced by the bundle's copy, then the value is stored.
    // False when the file could not be written: the store then keeps the value it had.
    static bool writeConfig(const QVariant& value, const QString& key);
    // Stores several values as writeConfig does each, with one rewrite of the file (each a sync
    // to the disk): false when it could not be written, and then none of them is kept.
    static bool writeConfigValues(const QVariantMap& values);

    // --- Other settings files ---------------------------------------------------------------
    static QVariantMap LoadUserMessage();                     // empty when unreadable
    static std::optional<QVariantMap> LoadUserCrashMessage(); // nullopt when unreadable
    static std::optional<QVariantMap> LoadErroValues();
    static std::optional<QVariantMap> tableNameDict();

    static QString shareSongTableName();    // "sharesongTable"
    static QString allmusicSongTableName(); // "allmusicTable"
    static bool setShareSongTableName(const QString& name);
    static bool setAllmusicTableName(const QString& name);

    static QString getErroName();    // "ErroName"
    static QString getErrocontent(); // "ErroContent"
    static void setErroName(const QString& name);
    static void setErrocontent(const QString& content);

    // --- Hooks and test support -------------------------------------------------------------
    // The id of the logged-in user, asked by the per-user settings; until the account layer
    // installs its source, nobody is logged in.
    static void setLoggedInUserIdSource(std::function<QString()> source);
    // Drops the in-memory main settings, as at process start (the writes still queued are put
    // in place first).
    static void resetCache();

    // --- Writes to the disk -----------------------------------------------------------------
    // The settings files are put in place by a writer thread (SettingsWriter): a setter returns
    // once the value is stored in memory and its file's content is written beside the file, and
    // every reader gets it from then on. These wait, for bound at most, until each file is in
    // place (after that, the rest is put in place without waiting for the disk); true when the
    // disk took everything in time. finishWrites also ends the writer thread, for the quit.
    static bool flushWrites(std::chrono::milliseconds bound);
    static bool finishWrites(std::chrono::milliseconds bound);
    // The crash path's bounded wait for the writes still queued; async-signal-safe.
    static void awaitWritesInSignalHandler(int boundMs);

    // --- Secrets ----------------------------------------------------------------------------
    // Salts and keys live in the main settings; the built-in value answers until one is stored.
    static QString secretText(const QString& key, const QString& builtIn);
    static QByteArray secretBytes(const QString& key, const QByteArray& builtIn);
    // The salt of the client's signature code ("clientSignSalt").
    static QString clientSignSalt();

    // --- Carrier of the SIM card (none on a desktop unless configured) ----------------------
    static QString carrierCountryCode(); // "carrierCountryCode", null when none
    static void setCarrierCountryCode(const QString& code);
    static QString carrierNetworkCode(); // "carrierNetworkCode", null when none
    static void setCarrierNetworkCode(const QString& code);

    // --- Main settings keys: booleans, NO when absent ---------------------------------------
    static bool GetAutoDownHeadPic();
    static void SetAutoDownHeadPic(bool on);
    static bool isActive();
    static void setActive(bool on);
    static bool isDeepActive();
    static void setDeepActive(bool on);
    static bool isWeekActive();
    static void setWeekActive(bool on);
    static bool isMonthActive();
    static void setMonthActive(bool on);
    static bool isQuarterActive();
    static void setQuarterActive(bool on);
    static bool startSuccess();
    static void setStartSucess(bool on);
    static bool isVerNoPopScoreWin();
    static void setVerNoPopScoreWin(bool on);
    static bool isVerTodayNoPopScoreWin();
    static void setVerTodayNoPopScoreWin(bool on);
    static bool isOffline();
    static void setIsOffline(bool on);
    static bool hasSleepTimerTipShown();
    static void setFirstSleepTimerTipHasShown();
    static bool GetAutoPlayMusic();
    static void SetAutoPlayMusic(bool on);
    static bool GetShakeSwithchMusic();
    static void SetShakeSwithchMusic(bool on);
    static bool isMergerCollection();
    static void setIsMergerCollection(bool on);
    static bool GetAutoShowAlbumPic();
    static void SetAutoShowAlbumPic(bool on);
    static bool GetAutoDownVlr();
    static void SetAutoDownVlr(bool on);
    static bool GetAutoLight();
    static void SetAutoLight(bool on);
    static bool GetAutoWrie();
    static void SetAutoWire(bool on);
    static bool GetAutoUpdata();
    static void SetAutoUpdata(bool on);
    static bool GetAutoSynIPodMusic();
    static void SetAutoSynIPodMusic(bool on);
    static bool isRockNextSong();
    static void setRockNextSong(bool on);
    static bool isInstallStatistic();
    static void setInstallStatistic(bool on);
    static bool getFavorOffline();
    static void setFavorOffline(bool on);
    // "ScanMusicDone<version>": YES once the key exists for this version, whatever its value.
    static bool isScanMusicDone();
    static void setScanMusicDone();

    // --- Main settings keys: booleans, YES when absent --------------------------------------
    static bool playHelloMubix();
    // False when it could not be saved (the stored value stays).
    static bool setPlayHelloMubx(bool on);
    static bool helloMubixActive();
    static void setHelloMubixAcitve(bool on);
    static bool getIsSkinColorNewTip();
    static void setIsSkinColorNewTip(bool on);
    static bool getIsListenCacheNewTip();
    static void setIsListenCacheNewTip(bool on);
    static bool getIsMusicTransferNewTip();
    static void setIsMusicTransferNewTip(bool on);
    static bool getIsMVHelpNewTip();
    static void setIsMVHelpNewTip(bool on);
    static bool getIsSyncFileNewTip();
    static void setIsSyncFileNewTip(bool on);
    static bool getIsUserHelpNewTip();
    static void setIsUserHelpNewTip(bool on);
    static bool getIsMVNewTip();
    static void setIsMVNewTip(bool on);
    static bool getIsNEWSingerTip();
    static void setIsNEWSingerTip(bool on);
    static bool getIsListenQualityNewTip();
    static void setIsListenQualityNewTip(bool on);
    static bool getSpaceNewTip();
    static void setSpaceNewTip(bool on);
    static bool getIsShowDirectOffLine();
    static void setIsShowDirectOffLine(bool on);
    static bool getIsShowDirectCacheMusic();
    static void setIsShowDirectCacheMusic(bool on);
    static bool getIsShowDirectQuickSearch();
    static void setIsShowDirectQuickSearch(bool on);
    static bool getIsShowDirectQuickRegister();
    static void setIsShowDirectQuickRegister(bool on);
    static bool getIsShowDirectLyric();
    static void setIsShowDirectLyric(bool on);
    static bool getIsShowDirectClassification();
    static void setIsShowDirectClassification(bool on);
    static bool getIsShowDirectSingerSearch();
    static void setIsShowDirectSingerSearch(bool on);
    static bool getFirstWifiOffline();
    static void setFirstWifiOffline(bool on);
    static bool getFirstAllNetOffline();
    static void setFirstAllNetOffline(bool on);
    static bool getIsCheckUserInfo();
    static void setIsCheckUserInfo(bool on);
    // YES when one of the skin colour, music transfer, sync file, user help or listen cache
    // tips is still new.
    static bool getIsAppNewTip();

    // --- Main settings keys: integers -------------------------------------------------------
    static int playNum();
    static void setPlayNum(int n);
    static int localPlayNum();
    static void setLocalPlayNum(int n);
    static int completePlayNum();
    static void setCompletePlayNum(int n);
    static int songQuality();
    static void setSongQuality(int q);
    static int lyricWinMode();
    static void setLyricWinMode(int mode);
    static int nowVersion();
    static int getVersionUpdateReminCount();
    static void setVersionUpdateReminCount(int n);
    static int getSingerVersion();
    static void setSingerVersion(int v);
    static int getCurrentVersion();
    static void setCurrentVersion(int v);
    static int getServerVersion();
    static void setServerVersion(int v);
    static int getStackIndex();
    static void setStackIndex(int i);
    static int getLocalMusicIndex();
    static void setLocalMusicIndex(int i);
    static int getSingerIndex();
    static void setSingerIndex(int i);
    static int getRadioIndex();
    static void setRadioIndex(int i);
    static int getMVIndex();
    static void setMVIndex(int i);
    // The sub-tab indexes named go back to 0, with one write of the file.
    struct SubTabIndexes {
        bool localMusic = false, singer = false, radio = false, mv = false;
    };
    static void clearSubTabIndexes(SubTabIndexes which);
    static int getChinaIp();
    static void saveChinaIp(int answer);
    static int getUnicomState();
    static void setUnicomState(int state);
    static int cacheRankType();
    static void setCacheRankType(int type); // 1 when absent
    // 0 when absent and when the stored mode is 3.
    static int playMode();
    static void setPlayMode(int mode);
    static int GetAutoExit();
    static void SetAutoExit(int v);
    static int shareSongCount();
    static void setShareSongCount(int n);
    static int getSortType();
    static void setSortType(int type);
    static int getViewTagLastExit();
    static void setViewTagLastExit(int tag);
    static int getNewLastExitTag();
    static void setNewLastExitTag(int tag);
    static int getOfflineType();
    static void setOfflineType(int type);
    static int serverLatestVerRecord();
    static void setServerLatestsVerRecord(int v);
    static int getSubedYear();
    static void setSubedYear(int v);
    static int getSubedMonth();
    static void setSubedMonth(int v);
    static int getSubedDay();
    static void setSubedDay(int v);
    static int getUnSubedYear();
    static void setUnSubedYear(int v);
    static int getUnSubedMonth();
    static void setUnSubedMonth(int v);
    static int getUnSubedDay();
    static void setUnSubedDay(int v);
    static int getCurDay();
    static void setCurDay(int v);
    static int lyricFontSizeFlag();
    static void setLyricFontSizeFlag(int v); // 1 when absent
    static int getOfflineQuality();
    static void setOfflineQuality(int q); // 1 when absent
    static int getCurMonth();
    static void setCurMonth(int v); // 1 when absent
    // 16 when absent and when the stored size is 0 or negative.
    static int lyricFontSize();
    static void setLyricFontSize(int size);
    // Fixed answers: the stored values are kept but never read.
    static int listenSongQuality();
    static void setListenSongQuality(int q); // always 0
    static int downloadSongQuality();
    static void setDownloadSongQuality(int q); // always 0
    static bool lyricLarge();
    static void setLyricLarge(bool on);   // always YES
    static bool isSaveFileWhenBuffered(); // always NO
    // Stores the flag under the logged-in user's id in "saveFileWhenBufferedWithUser".
    static void setSaveFileWhenBuffered(bool on);

    // --- Main settings keys: real numbers ---------------------------------------------------
    static float GetShakeValue();
    static void SetShakeValue(float v);
    static double lastUpPlayTime();
    static void setLastUpPlayTime(double t);
    static double firstPlayTime();
    static void setFirstPlayTime(double t);
    static double playTotalTime();
    static void setPlayTotalTime(double t);
    static double firstStartTime();
    static void setFirstStartTime(double t);
    static double lastPopScoreWinTime();
    static void setLastPopScoreWinTime(double t);

    // --- Main settings keys: 64-bit integers ------------------------------------------------
    static qint64 getSaveToday();
    static void setSaveToday(qint64 v);
    static qint64 getSaveMonth();
    static void setSaveMonth(qint64 v);
    static qint64 getSaveTotal();
    static void setSaveTotal(qint64 v);

    // --- Main settings keys: texts ----------------------------------------------------------
    static QString appVersion();
    static void setAppVersion(const QString& v);
    static QString getPhone();
    static void setPhone(const QString& phone);
    // "SynDate": the time of the last SetSynDate as "yyyy-MM-dd HH:mm" (stored on the main thread).
    static QString GetSyndate();
    static void SetSynDate();
    static QString channelFlag();
    static QString installVersion();
    static void setInstallVersion(const QString& v); // "0"
    static QString lastVersion();
    static void setLastVersion(const QString& v); // "0"
    static QString installTime();
    static void setInstallTime(const QString& t); // ""
    static QString lyricFrontColor();
    static void setLyricFrontColor(const QString& c);
    static QString lyricBackColor();
    static void setLyricBackColor(const QString& c); // fixed

    // --- Main settings keys: objects --------------------------------------------------------
    // [install date, update date]; empty when absent. The list ends at the first invalid value.
    static QVariantList installDateAndUpdateDate();
    static void setInstallDateAndUpdateDate(const QVariant& installDate, const QVariant& updateDate);
    static QVariant guidStatistic();
    static void setGUID(const QVariant& guid); // invalid: no-op
    static QVariant recentUserActionStatisticDate();
    static void setRecentActionStatisticDate(const QVariant& date);
    static QVariantMap getLocalCollectionImageDict();
    static void setLocalCollectionImageDict(const QVariantMap& dict);
    static QVariantMap getNetCollectionImageDict();
    static void setNetCollectionImageDict(const QVariantMap& dict);

    // --- Account file ("userMessageInfo.plist") ---------------------------------------------
    static bool getIsLogin();
    static void setIsLogin(bool on);
    static bool getIsAutoLogin();
    static void setIsAutoLogin(bool on);
    static bool getIsSavePassWord();
    static void setIsSavePassWord(bool on);
    static QString getUserNameMessage();
    static void setUserNameMessage(const QString& name);
    static QVariant getUserLoginType();
    static void setUserLoginType(const QVariant& type);
    static QString getUserId();
    static void setUserId(const QString& id);
    static QString getUserEmail();
    static void setUserEmail(const QString& email);
    static QString getUsercontact();
    static void setUserContact(const QString& contact);
    static QVariant getUserGrade();
    static void setUserGrade(int grade); // number or invalid
    static QString getUserSignValue();
    static void setUserSignValue(const QString& sign);
    static QVariant getUserPlayListAndSong();
    static void setUserPlayListAndSong(const QVariant& list);
    static QVariant getisLoadIntructionPage();
    static void setUserInductionPageView(const QVariant& v);
    // Per-user try-listen qualities: 1 on the mobile network, 2 on Wi-Fi until the user sets one.
    static int getUserTryListenQualityIn3G();
    static void setUserTryListenQualityIn3G(int q);
    static int getUserTryListenQualityInWIFI();
    static void setUserTryListenQualityInWIFI(int q);
    // The Wi-Fi quality on Wi-Fi, else the mobile one.
    static int getUserTryListenQuality();

    // --- Clean-end file ("CrashMessage.plist") ----------------------------------------------
    static bool usingSuccess(); // YES when absent
    // NO without writing when the file cannot be read, else whether it was written.
    static bool setUsingSucess(bool on);

private:
    // Read-modify-write of one key of the main settings, atomic under the settings lock.
    static bool updateConfig(const QString& key, const std::function<QVariant(const QVariant&)>& change);
    // Read-modify-write of one key of the account file under the files lock.
    static void updateUserMessage(const QString& key, const std::function<QVariant(const QVariant&)>& change);
    static void writeUserMessage(const QVariant& value, const QString& key);
    static void writeConfigOnMain(const QVariant& value, const QString& key);
    static QString loggedInUserId();
    static QString perUserKey();
    // A change that sets value under the logged-in user's id in a dictionary of users.
    static std::function<QVariant(const QVariant&)> perUserEntry(const QVariant& value);
    static int perUserQuality(const QString& key, int absent);
    static void setPerUserQuality(const QString& key, int quality);
};
