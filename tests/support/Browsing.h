#pragma once

#include "support/ProcessEvents.h"

#include <httplib.h>

#include <QString>
#include <QUrl>

#include <atomic>
#include <thread>

// Plays the user's browser on an address the application opened: a GET that follows redirects
// (an authorisation page returning to the application's own loopback server, say), run on a
// thread while the main loop goes on. The final status, or -1 when nothing answered.
inline int browseFollowingRedirects(const QString& address, int timeoutMs = 10000)
{
    const QUrl url(address);
    std::atomic<int> status{-1};
    std::atomic<bool> done{false};
    std::thread user([&] {
        httplib::Client client(url.host().toStdString(), url.port(80));
        client.set_follow_location(true);
        if (auto res = client.Get(url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString()))
            status = res->status;
        done = true;
    });
    processEventsUntil([&] { return done.load(); }, timeoutMs);
    user.join();
    return status;
}
