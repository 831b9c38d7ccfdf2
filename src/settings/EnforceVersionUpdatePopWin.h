#pragma once

#include "platform/SharedInstance.h"
#include "ui/AlertViewDelegate.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class HttpRequest;

namespace ui {
class AlertView;
}

// The forced update prompt. Once per run, when an HTTP job starts, it asks the configuration
// service for its version and reads that document (without installing it); when the document
// marks the update as forced, an alert with the single button "upgrade now" is shown and shown
// again whenever it closes, each time opening the download page.
class EnforceVersionUpdatePopWin : public ui::AlertViewDelegate,
                                   public std::enable_shared_from_this<EnforceVersionUpdatePopWin> {
public:
    static std::shared_ptr<EnforceVersionUpdatePopWin> enforceVersionUpdatePopWin();
    // Forgets the instance and clears both process-wide flags; for tests.
    static void reset();

    // YES once the forced alert has been shown; the optional prompt keeps silent then.
    static bool isForceUpdateVersion() { return s_isForceUpdateVersion; }
    // YES once a downloaded document held "iforce": no further check in this run.
    static bool isForceChecked() { return s_isForceChecked; }

    // Starts the check when due; main thread. Two jobs starting together send one request.
    void popEnforceVersionUpdateWin();
    // Callbacks of the version request, on the main thread.
    void requestFinished(HttpRequest& request);
    void requestFailed(HttpRequest& request);
    void showForceUpdateVersion();
    bool popVersionUpdateWinWithTitle(const QString& title, const QString& message);
    void alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index) override;

    // YES while a check is under way or after a version reply came with status 1.
    bool isGetConfigVer() const { return m_isGetConfigVer; }
    ui::AlertView* curAlertView() const;

    ~EnforceVersionUpdatePopWin() override;

private:
    friend class platform::SharedInstance<EnforceVersionUpdatePopWin, EnforceVersionUpdatePopWin>;
    EnforceVersionUpdatePopWin() = default;
    // Reads the document of version off the main thread, which never waits for the network.
    void checkDocument(int version);

    static std::atomic<bool> s_isForceUpdateVersion;
    static std::atomic<bool> s_isForceChecked;

    std::mutex m_lock;
    std::atomic<bool> m_isGetConfigVer{false};
    QString m_versionShortened{QStringLiteral("")};
    QString m_content{QStringLiteral("")};
    QPointer<ui::AlertView> m_curAlertView;
};
