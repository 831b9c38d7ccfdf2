#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QDateTime;
class SongInfo;
using SongInfoPtr = std::shared_ptr<SongInfo>;
class CellInfo;
using CellInfoPtr = std::shared_ptr<CellInfo>;
class QImage;
class QRectF;
class QSize;

namespace ui {
class Button;
class Label;
class PaintRecording;
class View;
} // namespace ui

// Class-level utilities of the application, grouped by the area they serve. Each group is
// implemented in its own source file (MXCommonTools*.cpp), in the folder of the layer the
// group needs: only the hash and backup groups live here, so code of this folder may call
// only those (the header names song records and views without including them).
class MXCommonTools {
public:
    MXCommonTools() = delete;

    // --- Hash comparison (MXCommonToolsHash.cpp) ------------------------------------------------

    // True when both values are non-null texts that are equal ignoring case. A missing hash
    // (invalid value or null text) equals nothing, not even another missing one.
    static bool isHashEqual(const QVariant& hash, const QVariant& other);

    // ---

    // --- Backup exclusion of files and folders (MXCommonToolsBackup.cpp) ------------------------

    // Marks a file or folder to be left out of backups, the way the device's system version
    // calls for: "5.0..." sets the attribute "com.apple.MobileBackup" to the byte 1; "5.", "6."
    // and "7." set the exclusion flag, which on Linux is the common attribute
    // "user.xdg.robots.backup" = "false"; any other version does nothing. Both attributes live
    // in the "user." namespace. True when the mark was set.
    static bool addSkipBackupAttributeToItemAtPath(const QString& path);
    // The same for a file URL; false for any other URL.
    static bool addSkipBackupAttributeToItemAtURL(const QUrl& url);

    // ---

    // --- Letter-index sorting (library/MXCommonToolsSort.cpp) -----------------------------------

    // Songs in sections "A" to "Z" and "#" for a list with an index bar.
    struct SongSections {
        QList<SongInfoPtr> songs;
        // Section name -> position of its first song in songs, as decimal text ("%d"); every
        // one of the 27 sections is present. Empty when the key builds no sections.
        QMap<QString, QString> sectionStarts;
    };

    // Key "musictitle": the songs sorted by title (plain code-unit order) and grouped by the
    // initial of the title, each song's PYFirstLetter set to its section; songs without a
    // title are left out. Any other key: the songs sorted by that key, descending, no sections
    // (in the order given when the record has no such key).
    static SongSections sortArrayAndForIndex(const QList<SongInfoPtr>& songs, const QString& key);

    // Older forms, grouped over "AaBb...Zz#" (letters keep their case) and without an index.
    // The records are sorted by the key's value and grouped by its initial: names starting with
    // a Latin letter first, then the others. Keys name the song's fields ("musictitle",
    // "PYFirstLetter", "fileExt", "bitrate"); under a key the record lacks, every record falls
    // under "#" in the order given.
    static QList<SongInfoPtr> sortEditLocalListArray(const QList<SongInfoPtr>& records, const QString& key);
    static QList<SongInfoPtr> sortEditListArray(const QList<SongInfoPtr>& records, const QString& key);
    static QList<SongInfoPtr> sortArray(const QList<SongInfoPtr>& songs, const QString& key);
    // Texts sorted by code unit, then grouped.
    static QStringList sortStringArrayWithOnlyABC(const QStringList& texts);
    // Texts grouped in the order given.
    static QStringList sortStringArray(const QStringList& texts);

    // ---

    // --- Service-region question and carrier tests (settings/MXCommonToolsRegion.cpp) -----------

    // Asks the region service (the configured address, then its backup) whether this device is
    // inside the service region: 1 inside, 2 outside; with no answer, the last stored answer
    // (0 when none). Blocks the calling thread for up to two requests.
    static int isChinaUser();
    // One region question to the service at baseUrl: 0 no answer, 1 inside, 2 outside.
    static int isChinaUserHttpRequest(const QString& baseUrl);
    // The SIM carrier's network code is "01" or "06".
    static bool checkChinaUnicom();
    // The SIM carrier's country code is "460" or "461".
    static bool isChinaFromMobile();
    // Connected, not on Wi-Fi, and the stored Unicom state is set.
    static bool isUnicomPorxy();

    // ---

    // --- Colours and fonts (commonview/MXCommonToolsColor.cpp) ----------------------------------
    // Hexadecimal colour texts as UIColorColorEx reads them; no colour is an invalid QColor.

    // The colour of the text with alpha 1.
    static QColor colorWithHexString(const QString& text);
    // The same colour with the alpha clamped to 0 to 1.
    static QColor colorWithHexString(const QString& text, qreal alpha);

    // The current skin's number: 1 for "经典蓝色", 2 for "优雅粉色", 3 for any other skin or when
    // no skin is current. Read anew on every call.
    static int getCurrentSkin();
    // The current skin's colour texts of lyric text already sung and not yet sung; null when
    // no skin is current.
    static QString lyricFrontColorFromSkin();
    static QString lyricBackColorFromSkin();

    // ---

    // --- Message boxes, tips and view animations (commonview/MXCommonToolsUI.cpp) ---------------
    // Views, images and animations belong to the main thread; msgBox may be called from any
    // thread.

    // Shows a one-button message box (title "...", button "收到") on the main thread and waits
    // until it is shown; from the main thread it runs at once.
    static void msgBox(const QString& text);
    // False when there was no window to show it in. A box that is not modal leaves the window
    // usable while it shows.
    static bool boxOnMainThread(const QString& text, bool modal = true);
    // Year, month, day, hour, minute and second in the local time zone.
    static QList<int> tokenDate(const QDateTime& date);
    // The view drawn into an image of the rectangle's size, shifted by its origin.
    static QImage screenImage(const ui::View* view, const QRectF& rect);
    // The same from a view's drawing recorded on the main thread (ui::Renderer::record); any
    // thread, so that a large picture is made away from the main thread.
    static QImage screenImage(const ui::PaintRecording& drawing, const QRectF& rect);
    static QImage windowImage(const ui::View* view, const QRectF& rect);
    // Posts "ALERT_INFO" with an alertinfo of the text and seconds under "object".
    static void showTip(const QString& text, int seconds);
    // The tip that no song was chosen, 2 seconds; its alertinfo flag isChangePoint is set for
    // every kind but 1.
    static void showChooseNothingAlert(int kind);
    // Where the key occurs in the text ignoring case, as (location, length), left to right; the
    // search goes on only while the text after the last match is longer than the key.
    static QList<QPair<int, int>> rangesForKey(const QString& text, const QString& key);
    // Sets the label's height to what its text needs at its width, keeping origin and width.
    static void alignLabelWithTop(ui::Label* label);
    // A new button at (0, 0, width, height) with a black rounded frame 3 wide, radius 10,
    // clipping its content; the caller owns it.
    static ui::Button* frameButton(qreal width, qreal height);

    // Frame animations, 0.6 s unless a time is given.
    // The view's centre moves to (x, y).
    static void moveViewWithAnimations(qreal x, qreal y, ui::View* view);
    // (x + dx, y + dy, width, height - dy).
    static void moveViewOriginWithAnimations(qreal dx, qreal dy, ui::View* view);
    // (x, y - dy, width, height + dy); the first argument is not used.
    static void SimpleTableViewAnimations(qreal unused, qreal dy, ui::View* view);
    // At once, only when y is not 0: (x, y - 55, width, height + 55).
    static void Reductioncache(ui::View* view);
    static void ReductionSim(ui::View* view);
    // d = 55 when y is not 0, else -55: (x, y - d, width, height + d).
    static void cacheViewWithAnimationsOriginWithView(ui::View* view);
    // d = 55 when y is 50 or more, else -55: (x, y - d, width, height + d).
    static void moveViewWithAnimationsOriginWithView(ui::View* view);
    // The origin moves to (x, y) at once, or over the given seconds.
    static void moveViewWithAnimationsOrigin(qreal x, qreal y, ui::View* view);
    static void moveViewWithAnimationsOrigin(qreal x, qreal y, ui::View* view, double seconds);
    // The frame becomes the rectangle and the alpha 0 over the given seconds.
    static void moveViewWithAnimationsOrigin(const QRectF& rect, ui::View* view, double seconds);

    // ---

    // --- Song list rows (commonview/MXCommonToolsRows.cpp) ----------------------------------------

    // The rows whose song is not a device-library song (its URL holds no "ipod-library://") when
    // notIpod is set, else the rows whose song is one; rows without a song record count as not
    // being one.
    static QList<CellInfoPtr> musicis(bool notIpod, const QList<CellInfoPtr>& rows);

    // ---

    // --- DES ciphers and Base64 (settings/MXCommonToolsCipher.cpp) ------------------------------
    // DES-CBC with PKCS#7 padding. Keys and IVs come from CipherKeys. Hexadecimal output is
    // upper case; hexadecimal input takes either case and counts any other character as 0.
    // A failure gives a null QString / QByteArray.

    // "crypt=" and the hexadecimal cipher text of the UTF-8 bytes, under the user-info key.
    static QByteArray userInfoEncrypt(const QString& text);
    // The same hexadecimal cipher text without the prefix.
    static QByteArray userInfoEncryptNew(const QString& text);
    // The text of hexadecimal cipher text under the user-info key.
    static QString userInfoDecrypt(const QByteArray& hexData);

    // Image addresses of the catalogue, under the image-URL key.
    static QString fullImageURLDecrypt(const QString& hexText);
    static QString fullImageURLEncrypt(const QString& text);

    // Generic string cipher under the image-URL key; `key` is not used. Context 0 encrypts to
    // Base64 text (null on failure); context 1 decrypts Base64 text (empty when nothing
    // decrypts, null when the plain bytes are not UTF-8); other contexts give null.
    static QString doCipher(const QString& text, const QString& key, int context);
    static QString encryptStr(const QString& text);
    static QString decryptStr(const QString& text);

    // DES-CBC under caller-given material: `keySize` must be 8 and `key` hold at least that;
    // `vector` is 8 bytes, or empty for a zero IV.
    static QString desEncrypt(const QString& text, const QByteArray& key, int keySize, const QByteArray& vector);
    static QString desDecrypt(const QByteArray& hexData, const QByteArray& key, int keySize, const QByteArray& vector);

    // 0-9 for "0"-"9", 10-15 for "A"-"F" and "a"-"f", 0 for anything else.
    static int numberValueForHex(QChar c);

    // RFC 4648 Base64 with "=" padding and no line breaks; null for no bytes.
    static QString encodeBase64WithData(const QByteArray& data);
    static QString encodeBase64WithString(const QString& text);
    // Skips tab, line feed, form feed, carriage return and space; stops at "=". Null for any
    // other character outside the alphabet, or "=" after a single character of a group.
    static QByteArray decodeBase64WithString(const QString& text);

    // ---

    // --- Song file names and paths (library/MXCommonToolsPaths.cpp) -----------------------------
    // Folders of song and video files under the documents and library caches folders; the
    // builders never create a folder and never fail. Stored paths are re-rooted under the
    // current folders by the folder name they contain; a null QString when they cannot be.

    static QString cacheFileDir();
    static QString cacheFilePath(const QString& name);
    static QString targetFileDir();
    static QString targetFilePath(const QString& name);
    static QString offlineFileDir();
    static QString offlineFilePath(const QString& name);
    static QString tempFilePath(const QString& name);
    static QString offlineTempFilePath(const QString& name);
    static QString MVFileDir();
    static QString MVFilePath(const QString& name);
    static QString tempMVPath(const QString& name);
    // The download file name of the song: fileName with ".m4a", "_HQ.mp3" or ".mp3".
    static QString createFileNameFromSongInfo(const SongInfo* song);
    static bool isHDFromSongPathName(const QString& value);
    static QString realLocalSongPath(const QString& storedPath);
    static QString perVersionLocalSongPath(const QString& storedPath);
    static QString shareMusicPathName(const QString& storedPath);
    static QString offlineMusicPathName(const QString& storedPath);
    static QString cacheMusicPathName(const QString& storedPath);
    static bool isLocalFileExsit(const QString& storedPath);
    static bool isShareSongExsitByName(const QString& name);
    static bool isShareSongExistBySong(const SongInfo* song);

    // ---

    // --- Local copies and song record builders (library/MXCommonToolsLocal.cpp) -----------------
    // Records are returned as shared pointers; nullptr stands for no record.

    // The local record that stands for an online song, or nullptr.
    static SongInfoPtr localSongInfoForSong(const SongInfo* song);
    static SongInfoPtr localSongInfoForHash(const QString& hash);
    static SongInfoPtr localSongInfoForName(const QString& name);
    // A copy of the song's playable fields; the others keep the values of a new record.
    static SongInfoPtr cloneSongInfo(const SongInfo* song);
    static SongInfoPtr createSongInfoFromMusicInfo(const SongInfo* music);
    // A record of the hash and name with the length, size and bit rate (kbit/s) the song
    // tracker gives for the hash's mp3 file (zero when it gives no answer); nullptr for a null
    // hash. Blocks the calling thread for the request.
    static SongInfoPtr createSongInfoFromFileHash(const QString& hash, const QString& fileName);
    // Whether an item of the device's music library has exactly this asset URL.
    static bool isIpodMusicExist(const QString& url);
    // fileURL of a library record, songURL of any other record.
    static QString realFileURL(const SongInfo* song);

    // ---

    // --- System and network probes (settings/MXCommonToolsSystem.cpp) ---------------------------
    // No state of their own; callable from any thread. Dates are local time from the platform
    // clock. Failures give a null QString / QByteArray, an invalid QDateTime, NO, 0 or an empty map.

    // 32 lower-case hexadecimal digits of a 16-byte digest; null for any other length.
    static QString md5ToString(const QByteArray& digest);
    // The 16 bytes of the first 32 characters, two per byte; null unless 32 or 33 characters.
    static QByteArray stringToMd5(const QString& text);
    // "0"-"9" give 0-9, letters of either case 10-35, any other character its own code.
    static int AssciiToValue(QChar c);
    // MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
    static QString stringToMd5String(const QString& text);

    // Reachable over the default route without a connection to be set up first.
    static bool connectedToNetwork();
    // YES unless the default route goes over mobile data (so also YES with no network at all).
    static bool isUseWifi();
    // Whether local Wi-Fi is reachable.
    static bool isWideNetWorkd();

    static QString curDateTime();     // "yyyy-MM-dd HH:mm:ss"
    static QString curDateTimeMSec(); // "yyyy-MM-dd HH:mm:ss:SSS"
    static QString curDateByDay();    // "yyyy-MM-dd"
    static QDateTime dateFromString(const QString& text);
    static QDateTime fileModifiedTime(const QString& path);
    // m:s with at least two digits each; minutes are not limited to 59.
    static QString timeFormatString(int seconds);
    // n random decimal digits; empty for n <= 0.
    static QString createRandomNum(int n);
    static QString changeNumberToString(const QVariant& number);
    // The stored user id as an integer; 0 when none is stored.
    static int userID();

    // Leaves the buffer untouched and gives 0: records carry no local address.
    static int localIP(char* buffer);
    // The first IPv4 address of the host as dotted text into buffer (at least 16 bytes);
    // 0 on success, -1 when the name has no IPv4 address.
    static int getIPbyDomain(const char* host, char* buffer);

    static quint64 freeMemory();    // bytes of free memory
    static quint64 getFreeMemory(); // the same, logged
    static quint64 usedMemory();    // resident size of this process in bytes

    // Tags of a song file: "fileSize" (size of the ID3v2 tag), "artist", "title", "album",
    // "duration" (seconds) and "bitrate"; empty for a device-library address or an unreadable file.
    static QVariantMap id3Info(const QString& path);
    // Each character taken as one byte (its low 8 bits), the bytes decoded as GB 18030.
    static QString GBKtoUTF8(const QString& text);
    static bool boolMediaFile(const QString& path);
    // YES when there is no audio output to play to.
    static bool isUserQuiet();

    // A square image: itself when square, 78 x 78 when the short side is 39, else the top-left
    // square of the short side.
    static QImage ImageFormat(const QImage& image);
    static QImage scale(const QImage& image, const QSize& size);

    // Tests on the prefix of the system version text.
    static bool isOSVersion_4();
    static bool isOSVersion_4_1();
    static bool isOSVersion_4_2();
    static bool isOSVersion_5();
    static bool isOSVersion_5_0();
    static bool isOSVersion_6();
    static bool isOSVersion_7();
    static bool isOSVersionGreaterThan_7();
    static int SystemVersin();     // the integer value of the version text
    static bool isOSVersion_3GS(); // the hardware name begins "iPhone 3G"
    static int headerOrignY();     // 64 on version 7 or later, else 0
    static int barOrignY();        // 0 on version 7 or later, else 20

    // ---
    // --- Play helpers (playback/MXCommonToolsPlay.cpp) ------------------------------------------
    // How the song lists turn a gesture into queue and engine work. They run on the caller's
    // thread; the engine is the installed PlayEngine (nothing is played without one).

    // Makes songs the new normal queue at index and plays song on a thread of its own; offline,
    // an online song without a copy on the device posts "is_connect_net" and plays nothing.
    static void playNetListSong(qint32 index, const SongInfoPtr& song, const QList<SongInfoPtr>& songs);
    static void playLocalSong(qint32 index, const SongInfoPtr& song, const QList<SongInfoPtr>& songs);
    static void playCloudSong(qint32 index, const SongInfoPtr& song, const QList<SongInfoPtr>& songs);
    // Rebuilds the remembered queue and opens song in the engine without sound.
    static void addRemmenberPlayList(qint32 index, const SongInfoPtr& song, const QList<SongInfoPtr>& songs);
    // Put a copy of the song(s) to play next; refused while a radio station plays
    // ("cannot_play_later_for_radio_playing").
    static void playLater(const SongInfoPtr& song);
    static void playQueueLater(const QList<SongInfoPtr>& songs);
    // Puts the songs at the head of the queue (a radio queue becomes a normal one) and plays the first.
    static void playQueueAtOnce(const QList<SongInfoPtr>& songs);
    // May be called from any thread. Hands the title to the playback engine on the caller's thread, then posts
    // "show_current_song_title" (the title under "object", none for a null title) on the main
    // thread later.
    static void notifyShowCurrentSongTitle(const QString& title);
    // Where the playback engine takes the current song's title; installed by the engine.
    static void setCurSongTitleHandler(std::function<void(const QString&)> handler);
    // Whether the record shows the engine's current song.
    static bool isPlayingSong(const SongInfoPtr& song);
    // Plays the all-music row of the song's file hash as a local song, unless the engine holds
    // its file already (stopping what plays first). False when the table has no such row or no
    // engine is installed.
    static bool playLocalSongWhenExist(const SongInfo* song);
    // Remove the song files of downloaded or shared songs; only files inside the folders
    // Documents/mxmusic and Documents/ShareSongs are ever removed.
    static void deleteLocalSongInfoArray(const QList<SongInfoPtr>& songs);
    static bool deleteLocalSongInfo(const SongInfoPtr& song);
    static bool deleteLocalSongInfoByPath(const QString& songURL);
    // The first list play of a run leaves the random order alone; tests start a new run.
    static void resetFirstListPlay();

    // ---
};
