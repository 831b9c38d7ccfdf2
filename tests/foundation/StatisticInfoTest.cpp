/*
 * Checks what StatisticInfo reports of the app, device, network and channel, and the names
 * UIDeviceBHIExtensi gives to hardware identifiers. The fixture puts a test device and a
 * reachability driven by hand into process-wide state, and takes them out again after each test.
 * Several tests change that state halfway and read again, which separates values worked out at
 * each call from those a record holds.
 */
#include "foundation/StatisticInfo.h"
#include "foundation/UIDeviceBHIExtensi.h"

#include "foundation/NSStringMD5.h"
#include "platform/AppBundle.h"
#include "platform/DeviceInfo.h"
#include "platform/ManualReachability.h"
#include "settings/ConfigProtocol.h"
#include "support/TempHome.h"
#include "support/TestDevice.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class StatisticInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture's members are built before SetUp runs, so home, device and reach already
        // exist when the shared state is set from them.
        ConfigProtocol::resetCache();
        platform::DeviceInfo::setCurrent(device);
        platform::Reachability::setInstance(reach);
        StatisticInfo::setSignSaltSource(&ConfigProtocol::clientSignSalt);
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, and also after a failed ASSERT has ended
        // a test early, so no override outlives its test.
        platform::DeviceInfo::setCurrent(std::nullopt);
        platform::Reachability::setInstance(nullptr);
        platform::AppBundle::setOverride(QString());
        StatisticInfo::resetChannelCode();
        StatisticInfo::setSignSaltSource(nullptr);
        ConfigProtocol::resetCache();
    }

    TempHome home;
    platform::DeviceInfo device = testTablet();
    std::shared_ptr<platform::ManualReachability> reach = std::make_shared<platform::ManualReachability>();
};

} // namespace

TEST_F(StatisticInfoTest, FixedAndDeviceValues)
{
    EXPECT_EQ(StatisticInfo::appVersion(), "1100");
    EXPECT_EQ(StatisticInfo::plateFlag(), "300");
    EXPECT_EQ(StatisticInfo::urlplat(), "3");
    EXPECT_EQ(StatisticInfo::locID(), "0");
    EXPECT_EQ(StatisticInfo::cellID(), "0");
    EXPECT_EQ(StatisticInfo::udid(), device.identifier);
    EXPECT_EQ(StatisticInfo::sysVer(), "12");
    EXPECT_EQ(StatisticInfo::phoneModel(), "iPad");
    EXPECT_EQ(StatisticInfo::getPreferredLanguage(), "zh-CN");
    EXPECT_EQ(StatisticInfo::screenWidth(), 768);
    EXPECT_EQ(StatisticInfo::screenHeight(), 1024);
    EXPECT_EQ(StatisticInfo::builtVersion(), "1100");

    // The flag is null until initChannelCode has run. This holds only because TearDown resets the
    // code that another test may have set.
    EXPECT_TRUE(StatisticInfo::channelFlag().isNull());
    StatisticInfo::initChannelCode();
    EXPECT_EQ(StatisticInfo::channelFlag(), "1002");
}

TEST_F(StatisticInfoTest, NetworkTypeIsThreeOnlyOnMobileData)
{
    reach->setMobile();
    EXPECT_EQ(StatisticInfo::networkType(), "3");
    reach->setWifi();
    EXPECT_EQ(StatisticInfo::networkType(), "2");
    // Offline and unknown flags both give "2", as Wi-Fi does, so "2" does not mean that there is a
    // connection.
    reach->setOffline();
    EXPECT_EQ(StatisticInfo::networkType(), "2");
    reach->setFlags(std::nullopt);
    EXPECT_EQ(StatisticInfo::networkType(), "2");
}

TEST_F(StatisticInfoTest, EncryptCodeSignsDeviceVersionAndSalt)
{
    const QString code = StatisticInfo::encryptCode();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(code).hasMatch());
    // The digest is taken over identifier, version and salt in that order, joined without
    // separators.
    EXPECT_EQ(code, NSStringMD5::md5(device.identifier + "1100" + "tavrin947"));

    // The identifier of the test device must not begin with 'f', or this would change nothing and
    // the codes would be equal.
    device.identifier[0] = 'f';
    platform::DeviceInfo::setCurrent(device);
    EXPECT_NE(StatisticInfo::encryptCode(), code);

    // The value comes first and the key second. The new salt must show in the next code without a
    // cache reset.
    ConfigProtocol::writeConfig("newsalt", "clientSignSalt");
    EXPECT_EQ(StatisticInfo::encryptCode(), NSStringMD5::md5(device.identifier + "1100" + "newsalt"));
}

TEST_F(StatisticInfoTest, ARecordKeepsTheValuesOfItsCreation)
{
    StatisticInfo::initChannelCode();
    reach->setMobile();
    // The channel code and mobile data are set before the record is made; the later switch to
    // Wi-Fi must change the static answer alone.
    const StatisticInfo record;
    reach->setWifi();
    EXPECT_EQ(record.networkTypeValue(), "3");
    EXPECT_EQ(StatisticInfo::networkType(), "2");
    EXPECT_EQ(record.channelFlagValue(), "1002");
    EXPECT_EQ(record.version(), "1100");
    EXPECT_EQ(record.plateFlagValue(), "300");
    EXPECT_EQ(record.udidValue(), device.identifier);
    EXPECT_EQ(record.encryptCodeValue(), StatisticInfo::encryptCode());
    EXPECT_EQ(record.screenHeightValue(), 1024);
    EXPECT_EQ(record.sysVerValue(), "12");
}

TEST_F(StatisticInfoTest, ChannelCodeFileOfTheBundle)
{
    QTemporaryDir bundle;
    platform::AppBundle::setOverride(bundle.path());
    EXPECT_TRUE(StatisticInfo::readChannelCode().isNull());
    QFile file(bundle.filePath("ChannelCode.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1009");
    file.close();
    EXPECT_EQ(StatisticInfo::readChannelCode(), "1009");
    // WriteOnly truncates, so the earlier digits are gone. The new bytes are not valid UTF-8, and
    // the answer must be null rather than the readable "1" at their end.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xff\xfe\x31");
    file.close();
    EXPECT_TRUE(StatisticInfo::readChannelCode().isNull());
}

TEST(UIDeviceBHIExtensi, HardwareNames)
{
    // An identifier without a name of its own comes back unchanged, as i386 and iPad3,4 do.
    const std::pair<const char*, const char*> cases[] = {
        {"iPad2,1", "iPad 2 (WiFi)"}, {"iPhone1,2", "iPhone 3G"}, {"iPod4,1", "iPod Touch 4G"},
        {"x86_64", "Simulator"},      {"i386", "i386"},           {"iPad3,4", "iPad3,4"},
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(UIDeviceBHIExtensi::platformDescript(id), name) << id;
}
