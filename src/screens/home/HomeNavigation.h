#pragma once

#include <functional>
#include <memory>

class MubixHDViewController;

// Where the library, singer and radio screens push their pages: the root screen of the running
// application, unless a test installed its own. Main thread.
class HomeNavigation {
public:
    using Page = std::shared_ptr<MubixHDViewController>;

    HomeNavigation() = delete;

    static void push(const Page& page);

    // For tests: an empty function restores the application's root screen.
    static void setPusher(std::function<void(const Page&)> pusher);
};
