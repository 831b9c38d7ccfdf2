#pragma once

#include "support/ProcessEvents.h"

#include <httplib.h>

#include <QString>
#include <QUrl>

#include <atomic>
#include <thread>

// Plays the user's browser on an address the application opened: a GET that follows redirects
// (an authorisation page returning to the application's own loopback server, say), run on a
// thread while the main loop goes on. The final status, or -1 when nothing answered. A host,
// when given, is sent as the Host header in place of the address's own (a page of another site
// whose name leads to 127.0.0.1).
inline int browseFollowingRedirects(const QString& address, int timeoutMs = 10000, const std::string& host = {})
{
    const QUrl url(address);
    std::atomic<int> status{-1};
    std::atomic<bool> done{false};
    std::thread user([&] {
        httplib::Client client(url.host().toStdString(), url.port(80));
        client.set_follow_location(true);
        httplib::Headers headers;
        if (!host.empty())
            headers.emplace("Host", host);
        if (auto res = client.Get(url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString(), headers))
            status = res->status;
        done = true;
    });
    processEventsUntil([&] { return done.load(); }, timeoutMs);
    user.join();
    return status;
}
