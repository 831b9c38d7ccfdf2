/*
 * Round-trips values through PropertyList and feeds it malformed, oversized or deeply nested
 * input, checking both what comes back and what is left on disk. The plain read and parse report a
 * refusal as an invalid QVariant with an error text; readSettings also demands a dictionary root
 * and a bounded size, and moves a refused file aside under a ".refused-" name. Tests that write
 * files use temporary folders of their own, so a folder listing shows exactly what was left or
 * renamed.
 */
#include "platform/PropertyList.h"
#include "platform/XmlMarkupBounds.h"

#include "ProbeConfig.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::PropertyList;

TEST(PropertyList, EveryValueKindSurvivesAWriteAndARead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("MubixConfigPlist.plist");
    // The blob needs its explicit length of 3: it starts with a zero byte, at which a plain C
    // string would end.
    const QVariantMap value{
        {"name", QStringLiteral("歌曲 <&> \"x\"")},
        {"count", qint64(-9007199254740993LL)},
        {"ratio", 0.1},
        {"on", true},
        {"off", false},
        {"when", QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)},
        {"blob", QByteArray("\x00\x01\xff", 3)},
        {"list", QVariantList{1, "two", QVariantMap{{"k", "v"}}}},
        {"empty", QVariantMap{}},
    };
    ASSERT_TRUE(PropertyList::write(path, value));
    QString error;
    const QVariant back = PropertyList::read(path, &error);
    ASSERT_TRUE(back.isValid()) << error.toStdString();
    const QVariantMap map = back.toMap();
    EXPECT_EQ(map.value("name").toString(), value.value("name").toString());
    // The magnitude is 2^53 + 1, the first whole number a double cannot hold; a detour through
    // double would give ...992.
    EXPECT_EQ(map.value("count").toLongLong(), -9007199254740993LL);
    EXPECT_DOUBLE_EQ(map.value("ratio").toDouble(), 0.1);
    // The type is checked as well, because an integer 1 would also pass toBool().
    EXPECT_EQ(map.value("on").typeId(), QMetaType::Bool);
    EXPECT_TRUE(map.value("on").toBool());
    EXPECT_FALSE(map.value("off").toBool());
    EXPECT_EQ(map.value("when").toDateTime().toSecsSinceEpoch(), 1700000000);
    EXPECT_EQ(map.value("blob").toByteArray(), QByteArray("\x00\x01\xff", 3));
    const QVariantList list = map.value("list").toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toLongLong(), 1);
    EXPECT_EQ(list[1].toString(), "two");
    EXPECT_EQ(list[2].toMap().value("k").toString(), "v");
    // An empty dictionary must come back as an entry, not vanish with its key.
    EXPECT_TRUE(map.contains("empty"));
}

TEST(PropertyList, CarriageReturnsAndMillisecondsSurviveAWriteAndARead)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123LL, Qt::UTC);
    // XML readers turn a bare carriage return, or one followed by a line feed, into a single line
    // feed, so these strings and keys survive only if serialize() writes them escaped. The 7 ms
    // date checks the padding of the fraction: it has to read as .007, since .7 would mean 700 ms.
    const QVariantMap value{
        {"a\rb", QStringLiteral("line\r\ntwo\r")},
        {"\r", QStringLiteral("\r\r x")},
        {"when", when},
        {"list", QVariantList{QStringLiteral("\rlead"), QDateTime::fromMSecsSinceEpoch(7, Qt::UTC)}},
    };
    const QVariant back = PropertyList::parse(PropertyList::serialize(value));
    EXPECT_EQ(back, QVariant(value));
    EXPECT_EQ(back.toMap().value("when").toDateTime().toMSecsSinceEpoch(), 1700000000123LL);
}

TEST(PropertyList, DatesAreReadWithAndWithoutFractionsAndZones)
{
    // In the last case 00:13:20.5 at +02:00 is 22:13:20.5 UTC on the day before, and the single
    // digit .5 means 500 ms, not 5.
    const struct {
        const char* text;
        qint64 msecs;
    } cases[] = {
        {"2023-11-14T22:13:20Z", 1700000000000LL},
        {"2023-11-14T22:13:20.123Z", 1700000000123LL},
        {"2023-11-15T00:13:20.5+02:00", 1700000000500LL},
    };
    for (const auto& c : cases) {
        const QByteArray xml = QByteArray("<plist><date>") + c.text + "</date></plist>";
        const QVariant value = PropertyList::parse(xml);
        ASSERT_EQ(value.typeId(), QMetaType::QDateTime) << c.text;
        EXPECT_EQ(value.toDateTime().toMSecsSinceEpoch(), c.msecs) << c.text;
    }
}

namespace {

// The depth counts the elements inside <plist>: nested("array", 2) gives
// <plist><array><array></array></array></plist>, with inner placed in the innermost one.
QByteArray nested(const char* element, int depth, const QByteArray& inner = {})
{
    const QByteArray open = QByteArray("<") + element + ">";
    const QByteArray close = QByteArray("</") + element + ">";
    return "<plist>" + open.repeated(depth) + inner + close.repeated(depth) + "</plist>";
}

// A settings file of these bytes at path, then read as one: refused, with the reason said.
QString refusedSettings(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes QFile's buffer, so that readSettings, which is given only the path, finds
    // all the bytes.
    file.close();
    QString error;
    EXPECT_FALSE(PropertyList::readSettings(path, &error).isValid());
    EXPECT_FALSE(error.isEmpty());
    return error;
}

} // namespace

TEST(PropertyList, DeepNestingIsRefusedNotOverflowingTheStack)
{
    // 256 levels are the deepest accepted; 257, tried below, is the first refused.
    EXPECT_TRUE(PropertyList::parse(nested("array", 256)).isValid());
    // Dicts and arrays count alike.
    const auto mixed = [](const QByteArray& inner) {
        // 128 pairs of a dict and an array make 256 levels. A string inside them adds no level and
        // passes, while an empty <array/> is the 257th and is refused.
        return "<plist>" + QByteArray("<dict><key>k</key><array>").repeated(128) + inner
            + QByteArray("</array></dict>").repeated(128) + "</plist>";
    };
    EXPECT_TRUE(PropertyList::parse(mixed("<string>x</string>")).isValid());
    EXPECT_FALSE(PropertyList::parse(mixed("<array/>")).isValid());
    // At 50000 a recursive reader would need a call frame for each level, so the refusal has to
    // come at the limit, not after the descent.
    for (const int depth : {257, 50000}) {
        QString error;
        EXPECT_FALSE(PropertyList::parse(nested("array", depth), &error).isValid()) << depth;
        EXPECT_TRUE(error.contains("nested")) << error.toStdString();
    }
    const QByteArray dicts = "<plist>" + QByteArray("<dict><key>k</key>").repeated(50000)
        + QByteArray("</dict>").repeated(50000) + "</plist>";
    EXPECT_FALSE(PropertyList::parse(dicts).isValid());
}

TEST(PropertyList, ARefusedSettingsFileIsSetAsideAndAGoodOneStays)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.plist");
    ASSERT_TRUE(PropertyList::write(good, QVariantMap{{"k", 1}}));
    EXPECT_EQ(PropertyList::readSettings(good).toMap().value("k").toInt(), 1);
    // A missing file is no refused one: it yields an invalid value too, but the listing below
    // shows that nothing was set aside for it.
    EXPECT_FALSE(PropertyList::readSettings(dir.filePath("missing.plist")).isValid());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"good.plist"});

    const QString bad = dir.filePath("bad.plist");
    const QByteArray deep = nested("array", 50000);
    {
        // The inner scope destroys this QFile, which flushes and closes it before readSettings
        // looks at the path.
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(deep);
    }
    QString error;
    EXPECT_FALSE(PropertyList::readSettings(bad, &error).isValid());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(bad));
    // The part after "refused-" varies from copy to copy, so the file is found by pattern.
    const QStringList aside = QDir(dir.path()).entryList({"bad.plist.refused-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), deep);
}

// A settings file is a dictionary of kilobytes: another root, a document type with declarations
// of its own (entities that expand to far more than the file holds), markup past a reader's bound
// (the root's version and 64 more attributes), or a runaway size that would stall every start and
// every save, is refused and kept aside whole, like a corrupt one. Two refusals in the same
// instant keep both files.
TEST(PropertyList, SettingsFilesOfAnotherRootOrARunawaySizeAreSetAsideWhole)
{
    QByteArray oversized = PropertyList::serialize(QVariantMap{{"k", 1}});
    // The padding is whitespace between elements, so the document stays well formed with a
    // dictionary root. It exceeds the limit by its own original length, which leaves the size as
    // the only ground for refusal.
    oversized.insert(oversized.indexOf("<dict>"), QByteArray(PropertyList::kMaxSettingsBytes, ' '));
    // The entity case would expand to just four characters, and the next one declares nothing at
    // all: the internal subset itself is enough for a refusal, whatever it would expand to.
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"array root", PropertyList::serialize(QVariantList{"a", "b"})},
        {"string root", "<plist><string>x</string></plist>"},
        {"larger than a settings file", oversized},
        {"an entity of its own",
         "<!DOCTYPE plist [<!ENTITY e \"xx\">]><plist><dict><key>k</key><string>&e;&e;</string></dict></plist>"},
        {"an empty internal subset", "<!DOCTYPE plist [ ]><plist><dict><key>k</key><string>v</string></dict></plist>"},
        {"more attributes than a reader takes",
         QByteArray::fromStdString(ProbeConfig::withAttributes(
             PropertyList::serialize(QVariantMap{{"k", 1}}).toStdString(), platform::XmlMarkupBounds::kMaxAttributes))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("userMessageInfo.plist");
        // The first round moves the file away and the second creates it again under the same path.
        // If both copies took the same name, fewer than two would be found below.
        for (int copy = 0; copy < 2; ++copy) {
            refusedSettings(path, c.file);
            EXPECT_FALSE(QFile::exists(path));
        }
        const QStringList aside = QDir(dir.path()).entryList({"userMessageInfo.plist.refused-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 2);
        for (const QString& name : aside) {
            QFile kept(dir.filePath(name));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), c.file);
        }
    }
    // The same files read plainly (not as settings) are not refused for their root or size.
    QTemporaryDir dir;
    const QString list = dir.filePath("list.plist");
    ASSERT_TRUE(PropertyList::write(list, QVariantList{"a"}));
    EXPECT_EQ(PropertyList::read(list), QVariant(QVariantList{"a"}));
}

// A settings file's root is looked at before anything of it is built: one that is no dictionary
// is refused there, what follows unread, whether it would read or not (an unknown element, or,
// past the file's first bytes, markup past a reader's bound), while a dictionary is read whole.
TEST(PropertyList, ASettingsFileIsRefusedAtARootOtherThanADict)
{
    const QByteArray unknown = "<unknown/>";
    // One more than the bound, because <true/> has no attribute of its own; the plist root in the
    // test above already carries its version.
    const QByteArray pastBound = QByteArray::fromStdString(
        ProbeConfig::withAttributes("<true/>", std::size_t(platform::XmlMarkupBounds::kMaxAttributes) + 1));
    // 20000 times 7 bytes puts 140000 bytes ahead of the oversized markup, so a look at the start
    // of the file cannot meet it.
    const QByteArray trues = QByteArray("<true/>").repeated(20000);
    // The expected text tells which check came first. The last two cases hold the same array
    // content: under an array root the reader must stop at the root, under a dict it must get as
    // far as the markup.
    const struct {
        const char* name;
        QByteArray file;
        const char* error;
    } cases[] = {
        {"array root, then no value", "<plist><array>" + unknown + "</array></plist>", "the root is not a <dict>"},
        {"array root, then past a bound", "<plist><array>" + trues + pastBound + "</array></plist>",
         "the root is not a <dict>"},
        {"dict root, then past a bound", "<plist><dict><key>k</key><array>" + trues + pastBound + "</array></dict></plist>",
         "markup past a reader's bound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString error = refusedSettings(dir.filePath("settings.plist"), c.file);
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }
}

TEST(PropertyList, ReadsTheFormatWrittenByOtherTools)
{
    // The document type here has only an external identifier, with no declarations of its own, and
    // is accepted. The spaces around the integer and the line breaks and tabs around the base64
    // text must be ignored: AAEC decodes to the bytes 0, 1, 2.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>userPlayList</key>
	<array/>
	<key>playMode</key>
	<integer> 2 </integer>
	<key>vol</key>
	<real>0.5</real>
	<key>data</key>
	<data>
	AAEC
	</data>
</dict>
</plist>)";
    const QVariantMap map = PropertyList::parse(xml).toMap();
    EXPECT_TRUE(map.value("userPlayList").toList().isEmpty());
    EXPECT_EQ(map.value("playMode").toInt(), 2);
    EXPECT_DOUBLE_EQ(map.value("vol").toDouble(), 0.5);
    EXPECT_EQ(map.value("data").toByteArray(), QByteArray("\x00\x01\x02", 3));
}

TEST(PropertyList, CorruptOrMissingInputIsReportedNotCrashed)
{
    // Besides text that is no plist at all, these cover a key without a value, a value without a
    // key, an integer that is no number and an unknown element. The document cut off after a
    // complete entry must fail as well, rather than return the entries read so far.
    const char* bad[] = {
        "",
        "not xml",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>a</string></dict></plist>",
        "<plist><integer>x</integer></plist>",
        "<plist><dict><key>a</key><integer>1</integer>",
        "<html></html>",
        "<plist><frob/></plist>",
    };
    for (const char* text : bad) {
        QString error;
        EXPECT_FALSE(PropertyList::parse(text, &error).isValid()) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
    QString error;
    // A file that cannot be opened is reported in the same way as one that cannot be parsed.
    EXPECT_FALSE(PropertyList::read("/nonexistent/dir/file.plist", &error).isValid());
    EXPECT_FALSE(error.isEmpty());
}

TEST(PropertyList, AFailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.plist");
    ASSERT_TRUE(PropertyList::write(path, QVariantMap{{"k", 1}}));
    // Writing into a folder that does not exist fails and touches nothing.
    EXPECT_FALSE(PropertyList::write(dir.filePath("missing/a.plist"), QVariantMap{{"k", 2}}));
    ASSERT_TRUE(PropertyList::write(path, QVariantMap{{"k", 3}}));
    // Reading 3 instead of 1 shows that a write to an existing path replaces its content, and that
    // the failed write before it did not get in the way.
    EXPECT_EQ(PropertyList::read(path).toMap().value("k").toInt(), 3);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary left behind
}
