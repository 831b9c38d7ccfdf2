#pragma once

#include "share/PushPayload.h"
#include "ui/AlertViewDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class ActivityViewController;

// Acts on received push messages: in the foreground it asks first ("Mubix音乐", "关闭" /
// "显示"), one question for every message, and "显示" opens the message that question asked
// about; then it tells every overlay to close ("push_view_need_skip"), closes the open activity
// pages, and opens either the web page of the payload (http and https only) or the catalogue
// song list it names, through the music library tab. pushInfo is the last message handed in.
// Main thread.
class HDPushNotificationHandler : public QObject, public ui::AlertViewDelegate {
    Q_OBJECT
public:
    using SongListOpener = std::function<void(const QString& title, qint64 listId, int listKind)>;

    static HDPushNotificationHandler* pushHandler();
    // Forgets the handler and the launch flag (tests).
    static void resetInstance();

    // The pieces the handler drives, installed by the application: the switch to the music
    // library tab (the root screen's showVivIrWhenReceivePush), the song list page, and whether
    // the application is in the foreground.
    static void setLibraryRevealer(std::function<void()> reveal);
    static void setSongListOpener(SongListOpener opener);
    static void setActiveSource(std::function<bool()> isActive);

    // Set when the application was started by a push message: every message then opens at once.
    static void setLaunchingFromPush(bool launching);
    static bool isLaunchingFromPush();

    void handlePush(const std::optional<QVariantMap>& payload);
    void handlePushInfo(const QVariantMap& payload);

    QVariantMap pushInfo() const { return m_pushInfo; }
    std::shared_ptr<ActivityViewController> activityView() const { return m_activityView; }
    QString pushTitle() const { return m_pushTitle; }

    void alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index) override;

private:
    struct Question {
        QPointer<ui::AlertView> alert;
        QVariantMap payload;
    };

    HDPushNotificationHandler() = default;
    void ask(const QVariantMap& payload);
    void openSongList(const PushPayload& p);

    QVariantMap m_pushInfo;
    QList<Question> m_questions;
    std::shared_ptr<ActivityViewController> m_activityView;
    QString m_pushTitle;
};
