#pragma once

#include "LyricsFixture.h"

#include "catalogue/CatalogueConfig.h"
#include "settings/HttpSharedQueue.h"
#include "settings/MXConfigure.h"
#include "settings/ServiceEnvironment.h"
#include "settings/ServiceHost.h"
#include "support/FakeService.h"
#include "support/ProcessEvents.h"

#include <map>

// A connected network for the HTTP layer.
class ConnectedEnvironment : public ServiceEnvironment {
public:
    bool isNetConnected() const override { return true; }
    bool isOffline() const override { return false; }
    bool isUseWifi() const override { return true; }
    QString loginUserName() const override { return {}; }
    void checkForcedUpdate() override {}
};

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
        service.route("GET", QString::fromLatin1(DemoLyrics::kPath), [this](const FakeService::Request& r) {
            std::map<std::string, std::string> query;
            for (auto it = r.query.begin(); it != r.query.end(); ++it)
                query.emplace(it.key().toStdString(), it.value().toStdString());
            const DemoLyrics::Answer answer = DemoLyrics::answer(catalogue, query);
            FakeService::Reply reply;
            reply.status = answer.status;
            reply.body = QByteArray(answer.body.data(), qsizetype(answer.body.size()));
            reply.contentType = QByteArray::fromStdString(answer.contentType);
            return reply;
        });
    }
    void TearDown() override
    {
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
