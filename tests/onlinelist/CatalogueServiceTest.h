#pragma once

#include "catalogue/CatalogueConfig.h"
#include "catalogue/TestPicture.h"
#include "platform/NotificationCenter.h"
#include "settings/ServiceFixture.h"

#include <QThread>

#include <future>

// The loopback service inside the region, serving the catalogue from its built-in addresses.
class CatalogueServiceTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        CatalogueConfig::reset();
        CatalogueConfig::setServiceHost(service.baseUrl());
    }
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().reset();
        CatalogueConfig::reset();
        ServiceTest::TearDown();
    }

    // Runs work on a thread of its own while the main loop turns, and waits for it.
    template <typename Work>
    void offMain(Work work)
    {
        auto done = std::async(std::launch::async, work);
        ASSERT_TRUE(processEventsUntil(
            [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        done.get();
    }

    // Records the posts of a notification: the thread and the payload.
    struct Posts {
        QList<QVariantMap> infos;
        bool anyOnMain = false;
        bool anyOffMain = false;
    };
    std::shared_ptr<Posts> observe(const QString& name)
    {
        auto posts = std::make_shared<Posts>();
        platform::NotificationCenter::defaultCenter().addObserver(
            name, posts.get(), [posts](const QString&, const QVariantMap& info) {
                const bool main = QThread::currentThread() == qApp->thread();
                posts->anyOnMain |= main;
                posts->anyOffMain |= !main;
                posts->infos.append(info);
            });
        return posts;
    }

    static FakeService::Reply picture()
    {
        return FakeService::Reply{200, pngBytes(), "image/png", {}};
    }
};
