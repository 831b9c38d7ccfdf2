#pragma once

#include "DemoService.h"
#include "settings/CdnProtocol.h"
#include "settings/ServiceHost.h"

#include <QString>

#include <memory>
#include <thread>

// The demo service's routes served in process on a free loopback port, and the application
// pointed at it. The catalogue's songs are not made: the shell asks only for the configuration
// and the feedback service.
class ShellService {
public:
    // observer hears every request the service takes, on the service's threads.
    explicit ShellService(DemoRouter::Handler observer = {})
        : m_service(std::make_unique<DemoService>(DemoCatalogue::standard()))
    {
        m_service->router().setObserver(std::move(observer));
        const int port = m_service->bind(0);
        m_baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
        m_service->router().start();
        ServiceHost::setOverride(m_baseUrl);
    }
    ~ShellService()
    {
        m_service->router().stop();
        ServiceHost::setOverride(QString());
    }

    QString baseUrl() const { return m_baseUrl; }

    // Loads the service's configuration as start-up does, off the main thread.
    static void loadConfiguration()
    {
        CdnProtocol::reset();
        std::thread([] {
            const auto config = CdnProtocol::cndprotocol();
            config->LoclCDNConfigVer();
            config->CDNConfigVer();
            config->CDNConfigPath();
        }).join();
    }

private:
    std::unique_ptr<DemoService> m_service;
    QString m_baseUrl;
};
