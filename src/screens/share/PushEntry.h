#pragma once

#include <QVariantMap>

#include <functional>

// The application's end of push messages: reports the device's push token (worked out on a
// thread of its own, reported from the main thread), takes payloads from the session bus, and
// hands each to the push handler while the window takes touches, then posts
// "receive_push_notification". A payload that comes while touches are off is dropped. Main thread.
class PushEntry {
public:
    PushEntry() = delete;

    // windowTakesTouches: whether the window accepts touches now. False when the bus is missing.
    static bool start(std::function<bool()> windowTakesTouches);
    static void stop();
    // What a payload from the bus goes through.
    static void didReceiveRemoteNotification(const QVariantMap& payload);
};
