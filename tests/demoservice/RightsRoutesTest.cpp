/*
 * Runs the account clients for user rights and song charge types against the shared demo service
 * and checks what they bring back. The fixture points the service host at the demo's base URL and
 * resets the configuration singletons before and after the test. The test goes through the CDN
 * configuration, then the rights request, then the charge lookup for two songs. The client calls
 * run on a short-lived thread that has ended before their results are checked.
 */
#include "SharedDemoService.h"

#include "account/HttpException.h"
#include "account/SongOpBLL.h"
#include "account/ThreeBigHttpDao.h"
#include "account/UserRightHttpDao.h"
#include "catalogue/CatalogueConfig.h"
#include "foundation/fileengine.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpSharedQueue.h"
#include "settings/MXConfigure.h"
#include "settings/ServiceEnvironment.h"
#include "settings/ServiceHost.h"
#include "support/TempHome.h"

#include <thread>

namespace {

// The rights clients against the demo service, which the configuration document names.
class DemoRightsClient : public ::testing::Test {
protected:
    // Fixed answers, so what the clients are told about the network does not vary with the machine
    // running the test.
    struct Connected : ServiceEnvironment {
        bool isNetConnected() const override { return true; }
        bool isOffline() const override { return false; }
        bool isUseWifi() const override { return true; }
    };

    void SetUp() override
    {
        fileengine::InitPath();
        ConfigProtocol::resetCache();
        ServiceEnvironment::setInstance(std::make_shared<Connected>());
        ServiceHost::setOverride(base());
        MXConfigure::reset();
        CdnProtocol::reset();
        CatalogueConfig::reset();
    }
    void TearDown() override
    {
        // Set in the test body but cleared here, because TearDown also runs after a failed
        // assertion.
        ThreeBigHttpDao::setAddress(QString());
        HttpSharedQueue::shutdown();
        CatalogueConfig::reset();
        ServiceHost::setOverride(QString());
        ServiceEnvironment::setInstance(nullptr);
        MXConfigure::reset();
        CdnProtocol::reset();
        ConfigProtocol::resetCache();
    }
    static QString base() { return QString::fromStdString(sharedDemoService().catalogue().baseUrl()); }
    // The join lets a lambda capture the test's locals by reference and makes its writes visible
    // to the checks that follow. An exception leaving fn would end the process through
    // std::terminate.
    template <typename Fn> static void offMain(Fn fn) { std::thread(fn).join(); }

    TempHome home;
};

} // namespace

TEST_F(DemoRightsClient, RightsAndChargeTypesComeFromTheDemoService)
{
    QString server, failure;
    UserRightInfo rights;
    offMain([&] {
        const auto config = CdnProtocol::cndprotocol();
        config->LoclCDNConfigVer();
        config->CDNConfigVer();
        config->CDNConfigPath();
        server = UserRightHttpDao::host_url();
        NetUserInfo diamond;
        diamond.userVIPType = 1;
        // Caught on the thread that throws, as it could not reach the test from there; the reason
        // is kept so that a failure prints its text.
        try {
            rights = UserRightHttpDao().getUserRightThrowHttpExceptionWithUserInfo(diamond, {});
        } catch (const HttpException& e) {
            failure = e.reason();
        }
    });
    EXPECT_EQ(server, base() + "/userright");
    EXPECT_EQ(failure, QString());
    EXPECT_TRUE(rights.isFromNet);
    EXPECT_EQ(rights.maxDownloadQuality, 4u);

    // Every second song of the catalogue is charged.
    ThreeBigHttpDao::setAddress(base() + "/QueryNameInfo.asp");
    QList<SongInfoPtr> songs;
    // Only the hash is set, so it is what identifies each song to the lookup. Index 0 is expected
    // to be free (0) and index 1 charged (1).
    for (size_t i = 0; i < 2; ++i) {
        auto song = std::make_shared<SongInfo>();
        song->setStrFileHash(QString::fromStdString(sharedDemoService().catalogue().songs().at(i).hash));
        songs << song;
    }
    offMain([&] { SongOpBLL().checkSongChargeTypeWithUnKnSongs(songs); });
    EXPECT_EQ(songs[0]->chargeType(), 0);
    EXPECT_EQ(songs[1]->chargeType(), 1);
}
