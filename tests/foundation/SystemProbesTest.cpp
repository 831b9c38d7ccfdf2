/*
 * Exercises the static helpers of MXCommonTools against expected values, mostly as tables of input
 * and answer walked by a loop. Helpers that read the clock, the network state or the device are
 * steered by installing a process-wide substitute first, calling the helper, then clearing the
 * substitute at the end of the test, since it would otherwise outlast it. Song and media tests
 * build their files in a temporary directory and close them before a helper reads them back.
 */
#include "foundation/MXCommonTools.h"

#include "platform/DeviceInfo.h"
#include "platform/ManualClock.h"
#include "platform/ManualReachability.h"
#include "settings/ConfigProtocol.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <cstring>
#include <limits>

using platform::ManualReachability;

namespace {

// Turns each byte into the character of the same value, which is how GB bytes look once they were
// misread as Latin-1.
QString latin1Of(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

// A few silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz) under an ID3v2 tag.
QString writeTaggedMp3(const QString& path, const TagLib::String& artist, const TagLib::String& title)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // A frame's length follows from its rate: 144 * 128000 / 44100 = 417.9, cut to 417 bytes. With
    // another length the next header would not stand where a reader looks for it.
    QByteArray frame(417, '\0');
    frame[0] = char(0xff);
    frame[1] = char(0xfb);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    for (int i = 0; i < 40; ++i)
        file.write(frame);
    // Closed first, so that buffered frames are on disk before TagLib opens the same path.
    file.close();
    const QByteArray local = QFile::encodeName(path);
    TagLib::MPEG::File mp3(local.constData());
    // Passing true creates the tag the bare frames lack; it belongs to mp3 and must not be deleted
    // here.
    TagLib::ID3v2::Tag* tag = mp3.ID3v2Tag(true);
    tag->setArtist(artist);
    tag->setTitle(title);
    mp3.save(TagLib::MPEG::File::ID3v2);
    return path;
}

} // namespace

TEST(SystemProbes, DigestTexts)
{
    // Only a digest of exactly 16 bytes has a text; 15 and 17 bytes both give a null string.
    EXPECT_TRUE(MXCommonTools::md5ToString(QByteArray(15, 'a')).isNull());
    EXPECT_TRUE(MXCommonTools::md5ToString(QByteArray(17, 'a')).isNull());
    EXPECT_EQ(MXCommonTools::md5ToString(QByteArray(16, '\0')), QString(32, '0'));

    const QString hex = "900150983cd24fb0d6963f7d28e17f72";
    EXPECT_EQ(MXCommonTools::stringToMd5String("abc"), hex);
    // Reading back takes the first 32 characters and ignores a 33rd, accepts either letter case,
    // and answers null for 31 characters or a null text.
    EXPECT_EQ(MXCommonTools::stringToMd5(hex + "Z"), QByteArray::fromHex(hex.toLatin1()));
    EXPECT_EQ(MXCommonTools::stringToMd5(hex.toUpper()), QByteArray::fromHex(hex.toLatin1()));
    EXPECT_TRUE(MXCommonTools::stringToMd5(hex.left(31)).isNull());
    EXPECT_TRUE(MXCommonTools::stringToMd5(QString()).isNull());
    // Letters beyond "f" count on to 35 and the byte keeps its low 8 bits: z,z = 35 * 16 + 35.
    EXPECT_EQ(quint8(MXCommonTools::stringToMd5(QString(32, 'z'))[0]), (35 * 16 + 35) & 0xff);

    // Letters count from 10 in either case, so z is 10 + 25 = 35; the minus sign comes back as its
    // own character code, 45.
    const std::pair<QChar, int> values[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'z', 35}, {'-', 45}};
    for (const auto& [c, value] : values)
        EXPECT_EQ(MXCommonTools::AssciiToValue(c), value) << QString(c).toStdString();
}

TEST(SystemProbes, TimeTexts)
{
    // Minutes are not carried into hours: 4503 = 75 * 60 + 3 reads 75:03. Both parts are padded to
    // two digits.
    const std::pair<int, const char*> cases[] = {
        {0, "00:00"}, {59, "00:59"}, {187, "03:07"}, {600, "10:00"}, {4503, "75:03"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(MXCommonTools::timeFormatString(seconds), text) << seconds;

    // The 89 milliseconds show that the longer format pads to three digits, and that the shorter
    // one drops them.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    platform::Clock::setInstance(std::make_shared<platform::ManualClock>(when.toMSecsSinceEpoch()));
    EXPECT_EQ(MXCommonTools::curDateTime(), "2026-03-04 05:06:07");
    EXPECT_EQ(MXCommonTools::curDateTimeMSec(), "2026-03-04 05:06:07:089");
    EXPECT_EQ(MXCommonTools::curDateByDay(), "2026-03-04");
    platform::Clock::setInstance(nullptr);

    // The text holds whole seconds, so the parsed time equals the original less its 89
    // milliseconds. A text in another layout gives an invalid date, not a guess.
    EXPECT_EQ(MXCommonTools::dateFromString("2026-03-04 05:06:07"), when.addMSecs(-89));
    EXPECT_FALSE(MXCommonTools::dateFromString("04/03/2026").isValid());

    // A count of zero or less yields no digits. The comparison with "" also holds for a null
    // string, so it does not tell the two apart.
    EXPECT_EQ(MXCommonTools::createRandomNum(0), "");
    EXPECT_EQ(MXCommonTools::createRandomNum(-2), "");
    const QString digits = MXCommonTools::createRandomNum(12);
    EXPECT_EQ(digits.size(), 12);
    EXPECT_TRUE(std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }));

    // An invalid variant gives a null string, not "0".
    EXPECT_TRUE(MXCommonTools::changeNumberToString(QVariant()).isNull());
    EXPECT_EQ(MXCommonTools::changeNumberToString(1234), "1234");
}

TEST(SystemProbes, NetworkTestsFollowTheReachabilityFlags)
{
    auto reach = std::make_shared<ManualReachability>();
    platform::Reachability::setInstance(reach);
    // One network state: set installs it, and the three flags are the answers expected from the
    // three probes in the order they are called below.
    struct Case {
        const char* name;
        std::function<void()> set;
        bool connected, wifi, localWifi;
    };
    // isUseWifi is true without a connection too; of these states only mobile data makes it false.
    // Code that needs a working Wi-Fi link therefore cannot rely on it alone, whereas
    // isWideNetWorkd is true for the Wi-Fi case only.
    const Case cases[] = {
        {"Wi-Fi", [&] { reach->setWifi(); }, true, true, true},
        {"mobile data", [&] { reach->setMobile(); }, true, false, false},
        {"no network", [&] { reach->setOffline(); }, false, true, false},
        {"unreadable", [&] { reach->setFlags(std::nullopt); }, false, true, false},
        {"connection required",
         [&] {
             reach->setFlags(platform::Reachability::Flags{true, true, false});
         },
         false, true, false},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(MXCommonTools::connectedToNetwork(), c.connected) << c.name;
        EXPECT_EQ(MXCommonTools::isUseWifi(), c.wifi) << c.name;
        EXPECT_EQ(MXCommonTools::isWideNetWorkd(), c.localWifi) << c.name;
    }
    platform::Reachability::setInstance(nullptr);
}

TEST(SystemProbes, SystemVersionTests)
{
    struct Case {
        const char* version;
        bool v4, v41, v5, v50, v6, v7, atLeast7;
        int whole, headerY, barY;
    };
    // The comparison with 7 is numeric: as text "12" would sort before "7", yet it must count as
    // later. The exact test for 7 stays false for it. The header and bar offsets switch together
    // at 7, from 0 and 20 to 64 and 0, and an empty version counts as 0.
    const Case cases[] = {
        {"4.1.2", true, true, false, false, false, false, false, 4, 0, 20},
        {"5.0", false, false, true, true, false, false, false, 5, 0, 20},
        {"6.1.3", false, false, false, false, true, false, false, 6, 0, 20},
        {"7.0.4", false, false, false, false, false, true, true, 7, 64, 0},
        {"12", false, false, false, false, false, false, true, 12, 64, 0},
        {"", false, false, false, false, false, false, false, 0, 0, 20},
    };
    // Starts from the real device's values so that the loops need to replace just the field under
    // test.
    platform::DeviceInfo device = platform::DeviceInfo::fromSystem();
    for (const Case& c : cases) {
        device.systemVersion = c.version;
        platform::DeviceInfo::setCurrent(device);
        EXPECT_EQ(MXCommonTools::isOSVersion_4(), c.v4) << c.version;
        EXPECT_EQ(MXCommonTools::isOSVersion_4_1(), c.v41) << c.version;
        EXPECT_EQ(MXCommonTools::isOSVersion_5(), c.v5) << c.version;
        EXPECT_EQ(MXCommonTools::isOSVersion_5_0(), c.v50) << c.version;
        EXPECT_EQ(MXCommonTools::isOSVersion_6(), c.v6) << c.version;
        EXPECT_EQ(MXCommonTools::isOSVersion_7(), c.v7) << c.version;
        EXPECT_EQ(MXCommonTools::isOSVersionGreaterThan_7(), c.atLeast7) << c.version;
        EXPECT_EQ(MXCommonTools::SystemVersin(), c.whole) << c.version;
        EXPECT_EQ(MXCommonTools::headerOrignY(), c.headerY) << c.version;
        EXPECT_EQ(MXCommonTools::barOrignY(), c.barY) << c.version;
    }
    // The version is still the empty one from the last case above, so these answers come from the
    // machine name alone. The first entry spells out std::pair because the list's type is deduced
    // from it.
    for (const auto& [machine, is3G] :
         {std::pair{"iPhone1,2", true}, {"iPhone2,1", true}, {"iPhone3,1", false}, {"x86_64", false}}) {
        device.machine = machine;
        platform::DeviceInfo::setCurrent(device);
        EXPECT_EQ(MXCommonTools::isOSVersion_3GS(), is3G) << machine;
    }
    platform::DeviceInfo::setCurrent(std::nullopt);
}

TEST(SystemProbes, UserIdIsTheStoredIdAsAnInteger)
{
    TempHome home;
    // Comes after the temporary home is in place, so that no setting cached by an earlier test
    // answers the first check, which expects 0 with nothing stored.
    ConfigProtocol::resetCache();
    EXPECT_EQ(MXCommonTools::userID(), 0);
    // Leading digits count and the rest is dropped, so "12abc" is 12, while a text without any is
    // 0. Numbers beyond the range of int stop at its nearest limit instead of wrapping.
    for (const auto& [stored, id] : {std::pair{"4711", 4711},
                                     {"", 0},
                                     {"12abc", 12},
                                     {"abc", 0},
                                     {"99999999999", std::numeric_limits<int>::max()},
                                     {"-99999999999", std::numeric_limits<int>::min()}}) {
        ConfigProtocol::setUserId(stored);
        EXPECT_EQ(MXCommonTools::userID(), id) << stored;
    }
}

TEST(SystemProbes, SquareImages)
{
    // The side comes from the shorter edge: 39 is doubled to 78 here, while the 80 of the next
    // image is kept.
    QImage tall(39, 50, QImage::Format_RGB32);
    tall.fill(Qt::red);
    EXPECT_EQ(MXCommonTools::ImageFormat(tall).size(), QSize(78, 78));

    QImage wide(120, 80, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    // A marker in the top left corner shows where the square is cut. A centred cut would start at
    // x = (120 - 80) / 2 = 20 and lose it.
    wide.setPixel(0, 0, qRgb(0, 255, 0));
    const QImage square = MXCommonTools::ImageFormat(wide);
    EXPECT_EQ(square.size(), QSize(80, 80));
    EXPECT_EQ(square.pixel(0, 0), qRgb(0, 255, 0));

    QImage even(64, 64, QImage::Format_RGB32);
    even.fill(Qt::white);
    // Equal cache keys mean the result shares the source's pixels: an image that is already square
    // at this size is handed back without being redrawn.
    EXPECT_EQ(MXCommonTools::ImageFormat(even).cacheKey(), even.cacheKey());
}

TEST(SystemProbes, TagsOfASongFile)
{
    // An address in the media library is no file path; like a missing file, it gives an empty map.
    EXPECT_TRUE(MXCommonTools::id3Info("ipod-library://item/item.mp3?id=1").isEmpty());
    QTemporaryDir dir;
    EXPECT_TRUE(MXCommonTools::id3Info(dir.filePath("missing.mp3")).isEmpty());

    // The artist was written as GB 18030 bytes in a Latin-1 frame; the title as real Unicode.
    const QByteArray gbArtist = QByteArray::fromHex("d6d0cec4");
    const QString path =
        writeTaggedMp3(dir.filePath("song.mp3"), TagLib::String(gbArtist.constData(), TagLib::String::Latin1),
                       TagLib::String("歌曲", TagLib::String::UTF8));
    ASSERT_FALSE(path.isEmpty());
    const QVariantMap info = MXCommonTools::id3Info(path);
    EXPECT_EQ(info.value("artist"), "中文");
    EXPECT_EQ(info.value("title"), "歌曲");
    // A tag that is not set leaves its key out, rather than storing an empty text.
    EXPECT_FALSE(info.contains("album"));
    // Loose bounds: 40 frames of 417 bytes are 16680 bytes, and 40 * 1152 samples at 44100 a
    // second last about 1.04 seconds. The bit rate is exact, 128 * 1000.
    EXPECT_GT(info.value("fileSize").toLongLong(), 10);
    EXPECT_EQ(info.value("bitrate").toInt(), 128000);
    EXPECT_GT(info.value("duration").toDouble(), 0.5);
}

TEST(SystemProbes, ABitRateOfMillionsOfKilobitsIsGivenWhole)
{
    // A WAV header that claims 4294967295 samples a second over 1000 bytes of one-byte samples:
    // the tag reader makes that 34359738 kbit/s, whose bits do not fit an int.
    QTemporaryDir dir;
    const QString path = dir.filePath("claim.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Writes the lowest byte first, as RIFF files need: le(1, 2) is 01 00. At most 4 bytes may be
    // asked for, since a shift by 32 is undefined for a 32-bit value.
    const auto le = [](quint32 v, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
        return out;
    };
    // In order: PCM format, one channel, sample rate, bytes a second, bytes per sample frame, bits
    // per sample; 16 bytes in all.
    const QByteArray fmt = le(1, 2) + le(1, 2) + le(0xffffffffu, 4) + le(0xffffffffu, 4) + le(1, 2) + le(8, 2);
    const QByteArray data(1000, '\x80');
    // Each size counts only what follows it: 4 + (8 + 16) + (8 + 1000) = 1036 goes after RIFF.
    const QByteArray chunks = "WAVE" + ("fmt " + le(quint32(fmt.size()), 4) + fmt) + ("data" + le(1000, 4) + data);
    file.write("RIFF" + le(quint32(chunks.size()), 4) + chunks);
    file.close();

    const QVariantMap info = MXCommonTools::id3Info(path);
    ASSERT_TRUE(info.contains("bitrate"));
    // 4294967295 * 8 / 1000 is cut to 34359738, and times 1000 it is far above the int limit of
    // 2147483647, so the product needs 64 bits.
    EXPECT_EQ(info.value("bitrate").toLongLong(), 34359738000LL);
}

TEST(SystemProbes, TextsAndFiles)
{
    EXPECT_EQ(MXCommonTools::GBKtoUTF8(latin1Of(QByteArray::fromHex("d6d0cec4"))), "中文");
    EXPECT_EQ(MXCommonTools::GBKtoUTF8("plain"), "plain");
    // d6 opens a two-byte character whose second byte is absent, so there is no text to give.
    EXPECT_TRUE(MXCommonTools::GBKtoUTF8(latin1Of(QByteArray::fromHex("d6"))).isNull());
    EXPECT_TRUE(MXCommonTools::GBKtoUTF8(QString()).isNull());

    // The extension is what follows the last dot, in either case; a bare "mp3" has none.
    for (const auto& [path, media] : {std::pair{"a/b.MP3", true},
                                      {"x.3gp", true},
                                      {"x.wav", true},
                                      {"x.flac", false},
                                      {"mp3", false},
                                      {"x.mp3.txt", false}})
        EXPECT_EQ(MXCommonTools::boolMediaFile(path), media) << path;

    QTemporaryDir dir;
    EXPECT_FALSE(MXCommonTools::fileModifiedTime(dir.filePath("none")).isValid());
    QFile file(dir.filePath("f"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(MXCommonTools::fileModifiedTime(file.fileName()).isValid());
}

TEST(SystemProbes, AddressesAndMemory)
{
    // Holds the longest dotted IPv4 address, 15 characters, and its terminator.
    char buffer[16];
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(MXCommonTools::localIP(buffer), 0);
    EXPECT_EQ(buffer[0], '\0');

    // A numeric address needs no name server, so this works without a network.
    EXPECT_EQ(MXCommonTools::getIPbyDomain("127.0.0.1", buffer), 0);
    EXPECT_STREQ(buffer, "127.0.0.1");
    EXPECT_EQ(MXCommonTools::getIPbyDomain(nullptr, buffer), -1);

    // The amounts differ by machine and moment, so only being above zero can be checked.
    EXPECT_GT(MXCommonTools::freeMemory(), 0u);
    EXPECT_GT(MXCommonTools::usedMemory(), 0u);
}
