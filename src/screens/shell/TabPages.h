#pragma once

#include <QString>

#include <functional>
#include <memory>

class MubixHDViewController;

// The six tabs of the root screen: title, images, cost in the page cache, and the factory of
// each tab's root page. A tab whose screen is not built yet shows an empty titled page; the
// screen's own code replaces it with one line, e.g.
//     TabPages::setFactory(TabPages::Search, [](const QString& t) { return std::make_shared<HDSearchViewController>(t); });
class TabPages {
public:
    enum Index { Mine = 0, Search = 1, Library = 2, Singer = 3, Radio = 4, MV = 5, Count = 6 };
    static constexpr int kFirstTag = 10;

    struct Tab {
        const char* title; // UTF-8
        const char* normalImage;
        const char* selectedImage;
        int cost;
    };

    using Factory = std::function<std::shared_ptr<MubixHDViewController>(const QString& title)>;

    TabPages() = delete;

    static const Tab& tab(int index);
    static QString title(int index);
    // The root page of a tab, made by its factory (an empty titled page by default).
    static std::shared_ptr<MubixHDViewController> makeRootPage(int index);
    // Installs (or, with an empty function, removes) a tab's factory.
    static void setFactory(int index, Factory factory);
};
