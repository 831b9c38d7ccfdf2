/*
 * Checks how an identifier is derived from a machine id file, and that the device information and
 * the bundle folder can be replaced for a test. Both replacements are set through static calls and
 * would stay in force for later tests in the process, so each test undoes its own at the end.
 */
#include "platform/DeviceInfo.h"
#include "platform/AppBundle.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::DeviceInfo;

namespace {
// The file is closed, and so flushed, as it goes out of scope at the return: the caller can read
// the whole id from the path.
QString writeId(QTemporaryDir& dir, const QString& name, const QByteArray& id)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(id);
    return file.fileName();
}
} // namespace

TEST(DeviceInfo, IdentifierIsAStableDigestOfTheMachineId)
{
    QTemporaryDir dir;
    const QByteArray machineId = "3d1219c7c4c5404aaa1f6d2a48adfda4";
    const QString a = DeviceInfo::identifierFromMachineId(writeId(dir, "a", machineId + "\n"));
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{40}$").match(a).hasMatch()) << a.toStdString();
    EXPECT_FALSE(a.contains(QString::fromLatin1(machineId)));
    EXPECT_EQ(DeviceInfo::identifierFromMachineId(writeId(dir, "b", machineId)), a);
    // Only the first digit differs, 3 becoming 0, and the length stays 32: one changed character
    // must give another identifier.
    EXPECT_NE(DeviceInfo::identifierFromMachineId(writeId(dir, "c", "0" + machineId.mid(1))), a);
    EXPECT_TRUE(DeviceInfo::identifierFromMachineId(writeId(dir, "d", "\n")).isEmpty());
    EXPECT_TRUE(DeviceInfo::identifierFromMachineId(dir.filePath("missing")).isEmpty());
}

TEST(DeviceInfo, CurrentIsReadOnceAndCanBeReplaced)
{
    const DeviceInfo system = DeviceInfo::current();
    EXPECT_EQ(system.identifier.size(), 40);
    EXPECT_EQ(DeviceInfo::current().identifier, system.identifier);
    DeviceInfo fake = system;
    fake.identifier = QString(40, 'a');
    DeviceInfo::setCurrent(fake);
    EXPECT_EQ(DeviceInfo::current().identifier, fake.identifier);
    DeviceInfo::setCurrent(std::nullopt);
    EXPECT_EQ(DeviceInfo::current().identifier, system.identifier);
}

TEST(AppBundle, ResourcesArePlainNamesInsideTheBundle)
{
    QTemporaryDir bundle;
    writeId(bundle, "Info.plist", "x");
    platform::AppBundle::setOverride(bundle.path());
    EXPECT_EQ(platform::AppBundle::resourcePath("Info.plist"), bundle.filePath("Info.plist"));
    // An empty path is the answer both for a name with no file there and for one with a folder
    // part.
    for (const char* name : {"missing.plist", "", "..", "../Info.plist", "sub/Info.plist"})
        EXPECT_TRUE(platform::AppBundle::resourcePath(name).isEmpty()) << name;
    platform::AppBundle::setOverride(QString());
    EXPECT_FALSE(platform::AppBundle::resourcePath("MubixConfigPlist.plist").isEmpty());
}
