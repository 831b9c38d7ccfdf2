/*
 * Prepares a test against the loopback service and gives it tools to watch notifications and tell
 * CDN requests from origin ones. Set-up points the catalogue configuration at the service;
 * tear-down clears the notification observers and the configuration again, since both are shared
 * by the whole process. A recorder returned by observe() fills up from whichever thread posts, so
 * its reads and writes go through one lock.
 */
#pragma once

#include "catalogue/CatalogueConfig.h"
#include "catalogue/TestPicture.h"
#include "platform/NotificationCenter.h"
#include "settings/ServiceFixture.h"
#include "support/OffMain.h"

#include <QThread>

#include <future>
#include <mutex>

// The loopback service inside the region, serving the catalogue from its built-in addresses.
class CatalogueServiceTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        CatalogueConfig::reset();
        // Set after the reset, so that this host is the one setting a test starts with.
        CatalogueConfig::setServiceHost(service.baseUrl());
    }
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter()->reset();
        CatalogueConfig::reset();
        ServiceTest::TearDown();
    }


    // Records the posts of a notification (from any thread): the payloads and the threads.
    class Posts {
    public:
        void add(const QVariantMap& info, bool onMain)
        {
            std::lock_guard l(m_lock);
            m_infos.append(info);
            (onMain ? m_anyOnMain : m_anyOffMain) = true;
        }
        qsizetype size() const
        {
            std::lock_guard l(m_lock);
            return m_infos.size();
        }
        // Returns a copy, so the caller can go through it without the lock while posts still
        // arrive.
        QList<QVariantMap> infos() const
        {
            std::lock_guard l(m_lock);
            return m_infos;
        }
        bool anyOnMain() const
        {
            std::lock_guard l(m_lock);
            return m_anyOnMain;
        }
        bool anyOffMain() const
        {
            std::lock_guard l(m_lock);
            return m_anyOffMain;
        }

    private:
        mutable std::mutex m_lock;
        QList<QVariantMap> m_infos;
        bool m_anyOnMain = false;
        bool m_anyOffMain = false;
    };
    std::shared_ptr<Posts> observe(const QString& name)
    {
        auto posts = std::make_shared<Posts>();
        // The callback shares ownership of the recorder, so a late post is still recorded safely
        // after the test has let go of its pointer. The raw address only identifies the observer.
        platform::NotificationCenter::defaultCenter()->addObserver(
            name, posts.get(), [posts](const QString&, const QVariantMap& info) {
                posts->add(info, QThread::currentThread() == qApp->thread());
            });
        return posts;
    }

public:
    // CDN and origin addresses of every service key apart, both on the service.
    static void splitCdnAndOrigin(const FakeService& on)
    {
        // Copied into the lambdas, which outlive this call. A key k gives base/cdn/k or
        // base/origin/k, so the request path shows which side was asked.
        const QString base = on.baseUrl();
        CatalogueConfig::setServerConfig({
            [] { return true; },
            [base](const QString& k) { return base + "/cdn/" + k; },
            [base](const QString& k) { return base + "/cdn/" + k; },
            [base](const QString& k) { return base + "/origin/" + k; },
        });
    }

protected:
    static FakeService::Reply picture() { return FakeService::Reply{200, pngBytes(), "image/png", {}}; }
};
