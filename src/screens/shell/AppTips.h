#pragma once

#include "commonview/HDdelectAlertViewDelegate.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class HDTipsView;
class HDdelectAlertView;
namespace ui {
class View;
}

// The application-wide tip bubble and the notices the shell answers: at most one tip at a time, the
// text-only tip box as wide as its text, centred on the screen for 2 s unless the caller says how
// long (a new one replaces it); the
// quota alert of the cloud lists; and the refusal to queue songs while a station plays, which the
// add worker's overlay shows.
// Tips may be asked for from any thread; they show on the main thread.
class AppTips : public QObject, public HDdelectAlertViewDelegate {
    Q_OBJECT
public:
    static constexpr qint64 kTipMs = 2000;
    static inline const QString kQuotaTitle = QStringLiteral("收藏提示");
    static inline const QString kQuotaMessage = QStringLiteral("您的收藏空间已达上限，请升级为VIP即可获得无限量超大空间");
    static inline const QString kRadioPlaying = QStringLiteral("电台播放中，暂不可插入歌曲");

    // host answers the view tips lie over (the root screen's, or the now-playing screen's while
    // it is shown).
    explicit AppTips(std::function<ui::View*()> host);
    ~AppTips() override;

    void showTipsViewOnMain(const QString& text, qint64 forMs = kTipMs);
    void removeTipsOnMain();
    HDTipsView* loadingTip() const { return m_loadingTip.data(); }
    // The quota alert last shown (hidden by its OK, kept until the next notice), or null.
    HDdelectAlertView* hDdelectAlertView() const { return m_hDdelectAlertView.get(); }
    // Observes "net_list_fize_size_limit" and "cannot_play_later_for_radio_playing".
    void registerNotifications();

    void doDelectAlertViewOkBtn(ui::Button* sender) override;
    void doDelectAlertViewCancelBtn(ui::Button* sender) override;

private:
    void showTip(const QString& text, qint64 forMs);
    void netlistFileSizeLimit();

    std::function<ui::View*()> m_host;
    void removeTip();

    QPointer<HDTipsView> m_loadingTip;
    std::unique_ptr<HDdelectAlertView> m_hDdelectAlertView;
    platform::Clock::TimerId m_removal = 0;
    std::shared_ptr<platform::Clock> m_clock;
};
