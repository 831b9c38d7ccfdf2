#pragma once

#include "platform/SharedInstance.h"
#include "ui/AlertViewDelegate.h"

#include <QPointer>
#include <QString>

#include <functional>

namespace ui {
class AlertView;
}

// The optional update prompt: when the server configuration advertises a newer version, an alert
// offers to upgrade now or to remind later, at most twice for one pair of application and
// advertised versions (the count survives restarts in the settings). Main thread only.
class VersionUpdatePopWin : public ui::AlertViewDelegate {
public:
    static inline const QString kUpgradeNow = QStringLiteral("立刻升级");
    static inline const QString kRemindLater = QStringLiteral("稍候再提示我");
    // A built-in address for each channel, used when the configuration names none.
    static constexpr const char* kStorePagePath = "/download/app/store.php?plat=3";
    static constexpr const char* kDownloadPagePath = "/download/app/index.php?plat=1";
    static constexpr int kStoreChannel = 1009;

    static std::shared_ptr<VersionUpdatePopWin> versionUpdatePopWin();
    // Forgets the instance; for tests.
    static void reset();
    // Where the user's answer is reported (refused: "remind later" was chosen); unset reports
    // nothing. The statistics manager installs its report of the prompt here.
    static void setReportHook(std::function<void(bool refused)> hook);

    // Runs the check and shows the alert when it is due.
    void popVersionUpdateWin();
    // Shows the two-button alert; false when there is no window to show it on.
    bool popVersionUpdateWinWithTitle(const QString& title, const QString& message);
    void alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index) override;

    // Helpers shared with the forced prompt.
    static QString titleFor(const QString& versionShortened);
    // The application's download page for this channel, or for the one given.
    static QString downloadPage();
    static QString downloadPage(const QString& channel);
    static void openDownloadPage();

    ~VersionUpdatePopWin() override;

private:
    friend class platform::SharedInstance<VersionUpdatePopWin, VersionUpdatePopWin>;
    VersionUpdatePopWin() = default;
    static QString configured(const QString& key);

    QPointer<ui::AlertView> m_alert;
};
