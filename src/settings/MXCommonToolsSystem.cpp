// System and network probes of MXCommonTools.
#include "foundation/MXCommonTools.h"

#include "foundation/CodePage.h"

#include "foundation/FoundationLog.h"
#include "foundation/NSStringMD5.h"
#include "foundation/UIDeviceBHIExtensi.h"
#include "platform/AudioThread.h"
#include "platform/Clock.h"
#include "platform/DeviceInfo.h"
#include "platform/MainThread.h"
#include "platform/Reachability.h"
#include "settings/ConfigProtocol.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <taglib/fileref.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <netdb.h>
#include <unistd.h>

using Qt::StringLiterals::operator""_s;

namespace {

// The time comes from the shared platform clock, not from Qt, so the date texts below follow a
// clock installed by tests.
QDateTime localNow() { return QDateTime::fromMSecsSinceEpoch(platform::Clock::shared()->nowMs()); }

// The number at the start of a text, as a text's integer and real readers take it; 0 when none.
double leadingNumber(const QString& text)
{
    // "7.1.2" gives 7.1, " 12x" gives 12 and "abc" gives 0. The match may include leading spaces,
    // which are trimmed before the conversion.
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+))"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

QString systemVersion() { return platform::DeviceInfo::current().systemVersion; }

// A tag text read from a file: texts that are bytes in disguise (every character 8 bits) are
// decoded as GB 18030; real Unicode texts are kept as they are.
QString tagText(const TagLib::String& value)
{
    const QString text = QString::fromStdWString(value.toWString());
    for (QChar c : text) {
        if (c.unicode() > 0xff)
            return text;
    }
    // Plain ASCII also comes this way and is unchanged, because GB 18030 keeps ASCII as it is.
    // Bytes that cannot be decoded give a null text, which id3Info leaves out.
    return MXCommonTools::GBKtoUTF8(text);
}

} // namespace

// --- Digest texts ---------------------------------------------------------------------------

QString MXCommonTools::md5ToString(const QByteArray& digest)
{
    // An MD5 digest has 16 bytes and becomes 32 lowercase digits; another size gives a null text.
    if (digest.size() != 16)
        return {};
    return QString::fromLatin1(digest.toHex());
}

// Letters go on past the hex range, so 'g' is 16 and 'z' is 35, and a character that is neither
// digit nor letter gives its own code. Callers must expect values above 15.
int MXCommonTools::AssciiToValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'Z')
        return u - 'A' + 10;
    return u;
}

QByteArray MXCommonTools::stringToMd5(const QString& text)
{
    // A 33rd character is accepted but not read, since the loop takes the first 32.
    if (text.size() != 32 && text.size() != 33)
        return {};
    QByteArray digest(16, '\0');
    // The mask keeps the result within one byte when the characters are not hex digits: "zz" is 35
    // * 16 + 35 = 595, stored as 83.
    for (int i = 0; i < 16; ++i)
        digest[i] = char((AssciiToValue(text[2 * i]) * 16 + AssciiToValue(text[2 * i + 1])) & 0xff);
    return digest;
}

QString MXCommonTools::stringToMd5String(const QString& text) { return NSStringMD5::md5(text); }

// --- Network tests --------------------------------------------------------------------------

bool MXCommonTools::connectedToNetwork()
{
    const auto flags = platform::Reachability::shared()->defaultRouteFlags();
    if (!flags) {
        std::fputs("Error. Could not recover network reachability flags/n", stdout);
        return false;
    }
    // A route that must first be brought up does not count as connected.
    return flags->reachable && !flags->connectionRequired;
}

// True for whatever is not mobile data, whereas isWideNetWorkd asks whether local Wi-Fi is
// reachable.
bool MXCommonTools::isUseWifi() { return !platform::Reachability::shared()->onMobileData(); }

bool MXCommonTools::isWideNetWorkd() { return platform::Reachability::shared()->localWifiReachable(); }

// --- Dates and texts ------------------------------------------------------------------------

QString MXCommonTools::curDateTime() { return localNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The milliseconds follow a colon, as in "08:05:09:007". dateFromString does not read this form,
// only that of curDateTime.
QString MXCommonTools::curDateTimeMSec() { return localNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz")); }

QString MXCommonTools::curDateByDay() { return localNow().toString(QStringLiteral("yyyy-MM-dd")); }

QDateTime MXCommonTools::dateFromString(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime MXCommonTools::fileModifiedTime(const QString& path)
{
    const QFileInfo info(path);
    // A missing file gives an invalid time, which callers can test with isValid.
    return info.exists() ? info.lastModified() : QDateTime();
}

QString MXCommonTools::timeFormatString(int seconds)
{
    const auto twoDigits = [](int v) { return v > 9 ? QString::number(v) : QStringLiteral("0") + QString::number(v); };
    // Minutes are not split into hours: 125 seconds read "02:05" and 3725 read "62:05".
    return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

QString MXCommonTools::createRandomNum(int n)
{
    QString digits;
    // Digits are drawn one by one, so the text may start with zeros and has exactly n characters;
    // n of 0 or less gives an empty text.
    for (int i = 0; i < n; ++i)
        digits.append(QChar(u'0' + QRandomGenerator::system()->bounded(10)));
    return digits;
}

QString MXCommonTools::changeNumberToString(const QVariant& number)
{
    if (!number.isValid())
        return {};
    // Halves go to the even neighbour in the default rounding mode: 2.5 gives "2" and 3.5 gives
    // "4". The value passes through a double, so whole numbers beyond 2^53 may lose their last
    // digits.
    return QString::number(qint64(std::nearbyint(number.toDouble())));
}

int MXCommonTools::userID()
{
    // An id past the integer's range reads as its nearest end, as a text's integer value does.
    constexpr double kLowest = std::numeric_limits<int>::min();
    constexpr double kHighest = std::numeric_limits<int>::max();
    // The clamp must come before the cast, because converting a double outside the range of int is
    // undefined. An id that does not start with a number gives 0.
    return int(std::clamp(leadingNumber(ConfigProtocol::getUserId()), kLowest, kHighest));
}

// --- Addresses ------------------------------------------------------------------------------

int MXCommonTools::localIP(char*) { return 0; }

int MXCommonTools::getIPbyDomain(const char* host, char* buffer)
{
    addrinfo hints = {};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (!host || ::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return -1;
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = ::inet_ntop(AF_INET, &address->sin_addr, buffer, 16) != nullptr;
    ::freeaddrinfo(found);
    return ok ? 0 : -1;
}

// --- Memory ---------------------------------------------------------------------------------

quint64 MXCommonTools::freeMemory()
{
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf returns -1 for a value it cannot tell; unchecked, it would turn into a huge unsigned
    // number. Both factors are widened first so that the product is computed in 64 bits.
    return pages > 0 && pageSize > 0 ? quint64(pages) * quint64(pageSize) : 0;
}

quint64 MXCommonTools::getFreeMemory()
{
    const quint64 free = freeMemory();
    if (free == 0)
        qCWarning(lcFoundation, "Failed to fetch vm statistics");
    else
        qCInfo(lcFoundation, "free memory: %llu", static_cast<unsigned long long>(free));
    return free;
}

quint64 MXCommonTools::usedMemory()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field is the resident set in pages, so 1500 pages of 4096 bytes give 6144000
    // bytes.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return fields.size() > 1 && pageSize > 0 ? fields[1].toULongLong() * quint64(pageSize) : 0;
}

// --- Files ----------------------------------------------------------------------------------

QVariantMap MXCommonTools::id3Info(const QString& path)
{
    QVariantMap info;
    // Such an address names a library item and not a local file, so the map stays empty.
    if (path.contains(QLatin1String("ipod-library://")))
        return info;
    const QByteArray local = QFile::encodeName(path);
    TagLib::FileRef file(local.constData());
    if (file.isNull())
        return info;
    qint64 tagSize = 0;
    // The "fileSize" entry holds the size of the whole ID3v2 tag, header included, and is 0 for
    // other formats. hasID3v2Tag is asked first because ID3v2Tag may return a tag object even when
    // the file has none.
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file.file()); mpeg && mpeg->hasID3v2Tag())
        tagSize = mpeg->ID3v2Tag()->header()->completeTagSize();
    info.insert(QStringLiteral("fileSize"), tagSize);
    if (TagLib::Tag* tag = file.tag()) {
        const std::pair<const char*, TagLib::String> texts[] = {
            {"artist", tag->artist()}, {"title", tag->title()}, {"album", tag->album()}};
        for (const auto& [key, value] : texts) {
            const QString text = tagText(value);
            // An empty or undecodable tag leaves its key out, so callers must expect missing keys.
            if (!value.isEmpty() && !text.isNull())
                info.insert(QLatin1String(key), text);
        }
    }
    if (TagLib::AudioProperties* audio = file.audioProperties()) {
        // Dividing by 1000.0 keeps the fraction: 215500 ms become 215.5 seconds.
        info.insert(QStringLiteral("duration"), audio->lengthInMilliseconds() / 1000.0);
        // In bits a second; a header may claim more kbit/s than an int holds in bits.
        info.insert(QStringLiteral("bitrate"), qint64(audio->bitrate()) * 1000);
    }
    return info;
}

// Takes each character as one byte, so characters above 0xFF would lose their high bits; tagText
// checks for them first. U+00D6 U+00D0 become the bytes D6 D0, which decode to the single
// character U+4E2D. Undecodable bytes give a null text.
QString MXCommonTools::GBKtoUTF8(const QString& text)
{
    if (text.isNull())
        return {};
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xff));
    return CodePage::decode(bytes, CodePage::kGb18030).value_or(QString());
}

bool MXCommonTools::boolMediaFile(const QString& path)
{
    static const QStringList kinds = {u"mp4"_s, u"3gp"_s, u"m4a"_s, u"mp3"_s, u"avi"_s, u"wav"_s};
    // Only the part after the last dot counts, in either case, so "SONG.MP3" matches; the file is
    // not opened.
    return kinds.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

// The outputs as the audio thread last saw them: asking the devices could wait on the server.
bool MXCommonTools::isUserQuiet() { return platform::AudioThread::defaultOutputDescription().isEmpty(); }

// --- Images ---------------------------------------------------------------------------------

QImage MXCommonTools::ImageFormat(const QImage& image)
{
    // A null image is 0 by 0, so it also returns here unchanged.
    if (image.width() == image.height())
        return image;
    const int side = qMin(image.width(), image.height());
    // This one size is stretched as a whole to 78 by 78, without keeping the proportions. Other
    // images are cropped from the top left corner: 60 by 40 keeps its left 40 columns.
    if (side == 39)
        return scale(image, QSize(78, 78));
    return image.copy(0, 0, side, side);
}

QImage MXCommonTools::scale(const QImage& image, const QSize& size)
{
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// --- System versions ------------------------------------------------------------------------

bool MXCommonTools::isOSVersion_4() { return systemVersion().startsWith(QLatin1String("4.")); }
// Without a closing dot the prefix takes in the minor releases, such as "4.1.3".
bool MXCommonTools::isOSVersion_4_1() { return systemVersion().startsWith(QLatin1String("4.1")); }
bool MXCommonTools::isOSVersion_4_2() { return systemVersion().startsWith(QLatin1String("4.2")); }
bool MXCommonTools::isOSVersion_5() { return systemVersion().startsWith(QLatin1String("5.")); }
bool MXCommonTools::isOSVersion_5_0() { return systemVersion().startsWith(QLatin1String("5.0")); }
bool MXCommonTools::isOSVersion_6() { return systemVersion().startsWith(QLatin1String("6.")); }
bool MXCommonTools::isOSVersion_7() { return systemVersion().startsWith(QLatin1String("7.")); }
// Includes 7.0 itself. The comparison is numeric because as text "10.2" would sort before "7".
bool MXCommonTools::isOSVersionGreaterThan_7() { return leadingNumber(systemVersion()) >= 7.0; }
// The cast drops the fraction, so "6.1.3" gives 6; a version without a leading number gives 0.
int MXCommonTools::SystemVersin() { return int(leadingNumber(systemVersion())); }

bool MXCommonTools::isOSVersion_3GS()
{
    return UIDeviceBHIExtensi::platformDescript().startsWith(QLatin1String("iPhone 3G"));
}

// Together with barOrignY this keeps one offset at zero: 64 and 0 from version 7 on, 0 and 20
// before.
int MXCommonTools::headerOrignY() { return isOSVersionGreaterThan_7() ? 64 : 0; }
int MXCommonTools::barOrignY() { return isOSVersionGreaterThan_7() ? 0 : 20; }
