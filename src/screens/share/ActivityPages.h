#pragma once

#include <QString>

#include <functional>
#include <memory>

class ActivityViewController;
class AppTips;

// Opens activity pages over the root screen. Each opener tags its page's view (kSearchTag from
// the search page, kPushTag from a push message, kSettingsTag from the settings menu) and keeps
// its last page until it opens the next one. Only http and https addresses open; anything else
// is ignored. Main thread.
class ActivityPages {
public:
    static constexpr int kSearchTag = 13800;
    static constexpr int kPushTag = 10086;
    static constexpr int kSettingsTag = 10010;
    static constexpr int kAuthorisationTag = 10087;
    static constexpr qint64 kNoBrowserTipMs = 3000;

    ActivityPages() = delete;

    // Opens the page for url with title, tagged with the opener's tag; closeOthers first removes
    // every open activity page (the search page leaves them). Null when the address is refused.
    static std::shared_ptr<ActivityViewController> open(const QString& url, const QString& title, int openerTag,
                                                        bool closeOthers = true);
    // Makes these pages the presenter of the platform's in-window pages, and has the window say so
    // in the tip bubble tips answers when neither it nor a browser can show a page; uninstall()
    // undoes both.
    static void install(std::function<AppTips*()> tips);
    static void uninstall();
    // A share platform's authorisation page in the window, closing itself once the platform
    // returns to the page's redirect address. False when no web view can show it in the window.
    static bool openAuthorisation(const QString& url, const QString& title);
    // Removes every activity page view from the root screen, whoever opened it.
    static void closeAll();
    // The page an opener keeps (tests).
    static std::shared_ptr<ActivityViewController> pageOf(int openerTag);
    // Forgets every kept page (tests).
    static void reset();
};
