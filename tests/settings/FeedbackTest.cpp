/*
 * Checks the form body that feedback::messageRequest builds from a message and a contact, together
 * with the current device, network and stored version. The fixture installs a fixed iPad on Wi-Fi,
 * and the tests parse the body back into pairs to compare them. Both are process-wide settings, so
 * TearDown removes them.
 */
#include "settings/feedback.h"
#include "foundation/UIDeviceBHIExtensi.h"
#include "platform/DeviceInfo.h"
#include "platform/ManualReachability.h"
#include "settings/ConfigProtocol.h"
#include "support/TempHome.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

class Feedback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConfigProtocol::resetCache();
        device.identifier = "0123456789abcdef0123456789abcdef01234567";
        device.systemVersion = "12";
        device.model = "iPad";
        device.machine = "iPad2,1";
        platform::DeviceInfo::setCurrent(device);
        reach->setWifi();
        platform::Reachability::setInstance(reach);
    }
    void TearDown() override
    {
        platform::DeviceInfo::setCurrent(std::nullopt);
        platform::Reachability::setInstance(nullptr);
        ConfigProtocol::resetCache();
    }

    // The body's pairs in order, values decoded.
    static QList<QPair<QString, QString>> pairs(const QByteArray& body)
    {
        // queryItems keeps the order of the body and undoes percent-escapes; the `&` that ends the
        // body adds no pair.
        return QUrlQuery(QString::fromUtf8(body)).queryItems(QUrl::FullyDecoded);
    }

    TempHome home;
    platform::DeviceInfo device;
    std::shared_ptr<platform::ManualReachability> reach = std::make_shared<platform::ManualReachability>();
};

TEST_F(Feedback, TheBodyHoldsTheMessageAndTheDeviceInKeyOrder)
{
    ConfigProtocol::setLastVersion("1000");
    const QByteArray body = feedback::messageRequest("abc", "q1");
    EXPECT_TRUE(body.endsWith('&'));
    EXPECT_TRUE(body.startsWith("contact=q1&content=abc&"));
    // Keys stand in alphabetical order. `mode` is a readable name found from the machine
    // "iPad2,1", and `preversion` is the last version stored above.
    const QList<QPair<QString, QString>> expected{
        {"contact", "q1"},         {"content", "abc"},  {"imei", device.identifier},
        {"mode", "iPad 2 (WiFi)"}, {"nettype", "wifi"}, {"plat", "3"},
        {"preversion", "1000"},    {"sys", "12"},       {"version", "1100"},
    };
    EXPECT_EQ(pairs(body), expected);
}

TEST_F(Feedback, DeviceAndNetworkKinds)
{
    struct Case {
        const char* model;
        bool mobile;
        const char* plat;
        const char* nettype;
    };
    // iPhone and Linux share plat 2 but differ in nettype, so the network kind cannot come from
    // the platform number.
    for (const Case& c :
         {Case{"iPad", false, "3", "wifi"}, Case{"iPhone", true, "2", "3G"}, Case{"Linux", false, "2", "wifi"}}) {
        device.model = QString::fromLatin1(c.model);
        // The changed device is installed again for each case, before the body is built.
        platform::DeviceInfo::setCurrent(device);
        c.mobile ? reach->setMobile() : reach->setWifi();
        const QUrlQuery query(QString::fromUtf8(feedback::messageRequest("abc", QString())));
        EXPECT_EQ(query.queryItemValue("plat"), QString::fromLatin1(c.plat)) << c.model;
        EXPECT_EQ(query.queryItemValue("nettype"), QString::fromLatin1(c.nettype)) << c.model;
    }
}

TEST_F(Feedback, MissingPartsAndTextThatLooksLikeAField)
{
    // Without a message there is no body at all: the result is null, not merely empty, even when a
    // contact is given.
    EXPECT_TRUE(feedback::messageRequest(QString(), "q1").isNull());
    EXPECT_TRUE(feedback::messageRequest("", "q1").isNull());

    const QByteArray noContact = feedback::messageRequest("abc", QString());
    // A null contact leaves its field out instead of sending it empty, so 8 of the 9 pairs remain.
    EXPECT_EQ(pairs(noContact).size(), 8);
    EXPECT_FALSE(noContact.contains("contact="));

    // Typed text cannot end its field early or add one.
    const QString typed = QStringLiteral("好&contact=x=y+1 %41");
    const QList<QPair<QString, QString>> got = pairs(feedback::messageRequest(typed, "me&plat=9"));
    // Still nine pairs, as for plain text: an unescaped `&` in the message or the contact would
    // have started another one. The typed `%41` must also come back as those three characters and
    // not as "A", so the percent sign itself has to be escaped.
    EXPECT_EQ(got.size(), 9);
    EXPECT_EQ(got.value(0), qMakePair(QStringLiteral("contact"), QStringLiteral("me&plat=9")));
    EXPECT_EQ(got.value(1), qMakePair(QStringLiteral("content"), typed));
}

} // namespace
