/*
 * Gives lyric tests a fake service that answers with the demo lyrics. SetUp runs the base
 * fixture's first, then points ServiceHost at the fake service, resets the cached configuration
 * and adds the routes. TearDown undoes this and runs the base fixture's last.
 */
#pragma once

#include "LyricsFixture.h"

#include "catalogue/CatalogueConfig.h"
#include "settings/HttpSharedQueue.h"
#include "settings/MXConfigure.h"
#include "settings/ServiceEnvironment.h"
#include "settings/ServiceHost.h"
#include "support/ConnectedEnvironment.h"
#include "support/DemoLyricRoute.h"
#include "support/FakeService.h"
#include "support/ProcessEvents.h"


// The lyric service of the demo, served by the fake service on its own port: the answers are
// the demo service's own.
class LyricServiceTest : public LyricsTest {
protected:
    void SetUp() override
    {
        LyricsTest::SetUp();
        ServiceEnvironment::setInstance(std::make_shared<ConnectedEnvironment>());
        ServiceHost::setOverride(service.baseUrl());
        CatalogueConfig::reset();
        MXConfigure::reset();
        service.route("GET", QStringLiteral("/check/isCn"), FakeService::Reply::json(R"({"status":1,"flag":"1"})"));
        routeDemoLyrics(service, catalogue);
    }
    void TearDown() override
    {
        // Goes first, so that the queue is shut down before the host and environment are taken
        // away.
        HttpSharedQueue::shutdown();
        ServiceHost::setOverride(QString());
        ServiceEnvironment::setInstance(nullptr);
        MXConfigure::reset();
        CatalogueConfig::reset();
        LyricsTest::TearDown();
    }

    int lyricRequests() const { return service.requestCount(QString::fromLatin1(DemoLyrics::kPath)); }

    const DemoCatalogue catalogue = DemoCatalogue::standard();
    FakeService service;
};
