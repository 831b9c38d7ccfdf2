#pragma once

#include "platform/Clock.h"
#include "screens/shell/MubixHDViewController.h"

#include <QList>
#include <QPointer>

#include <memory>

class FeedbackForm;
class HDTipsView;
class MXSleepTimerController;
namespace ui {
class Button;
class ImageView;
class Label;
class TapGestureRecognizer;
class View;
}

// The settings menu the root screen opens from its settings button: rows near the lower left
// corner over a clear layer that closes the menu when tapped. Rows: the activity page (when the
// server configuration enables it), the sleep timer (with its remaining time), the greeting
// switch, the feedback form and the version panel. A sub-panel dims the menu; closing any of
// them slides it out and closes the whole menu. Main thread only.
class MubixHDSettingView : public MubixHDViewController {
    Q_OBJECT
public:
    enum Tag { GreetingTag = 1, FeedbackTag = 2, VersionTag = 3, VersionCloseTag = 4, FeedbackCloseTag = 5 };
    // The switch could not be saved (a full disk): it stays as stored.
    static inline const QString kNotSavedTip = QStringLiteral("设置保存失败");
    static constexpr qint64 kTipMs = 1500;

    // rootView: the root screen's view, which the menu covers.
    MubixHDSettingView(const QString& title, ui::View* rootView);
    ~MubixHDSettingView() override;

    void showView();
    void buttonClick(int tag);
    void upToTimerEvent();
    void panControl();
    // The tip bubble, centred across and 50 pt above the middle, for kTipMs from its showing.
    void showTipsView(const QString& text);
    void removeTipsView();
    // The activity row: the page of the current activity, once its fetch answered.
    void goToActivityView();
    QString activityURL() const { return m_activityURL; }

    const QList<ui::Button*>& items() const { return m_items; }
    ui::View* itemView() const { return m_itemView; }
    ui::ImageView* bgView() const { return m_bgView; }
    ui::View* grayView() const { return m_grayView; }
    ui::Label* leftTimeLabel() const { return m_leftTimeLabel; }
    bool greetingOn() const { return m_onOrOff; }
    MXSleepTimerController* timerController() const { return m_timerVC.get(); }
    FeedbackForm* feedbackForm() const { return m_feedback.get(); }
    ui::View* versionPanel() const { return m_backgroundView; }
    HDTipsView* tipsView() const { return m_tipsView; }

protected:
    void viewDidLoad() override;

private:
    void initView();
    ui::Button* addRow(const QString& text, const QRectF& labelFrame);
    void AddItemToItemView(ui::Button* row);
    void leftTimeLabelTickTock();
    void startLeftTimeTick();
    void dim();
    void slideOut(ui::View* panel, const QPointF& alignPoint, const QPointF& to);
    void initFeedBackView();
    void initEditionView();
    void getActivityInfo();

    ui::View* m_rootView;
    ui::View* m_grayView = nullptr;
    ui::TapGestureRecognizer* m_pan = nullptr;
    ui::ImageView* m_bgView = nullptr;
    ui::View* m_itemView = nullptr;
    QList<ui::Button*> m_items;
    ui::Button* m_greetingRow = nullptr;
    bool m_onOrOff = true;
    ui::Label* m_leftTimeLabel = nullptr;
    platform::Clock::TimerId m_leftTimeTicktock = 0;
    std::shared_ptr<platform::Clock> m_clock;
    std::unique_ptr<MXSleepTimerController> m_timerVC;
    std::unique_ptr<FeedbackForm> m_feedback;
    ui::View* m_backgroundView = nullptr;
    QPointer<HDTipsView> m_tipsView;
    platform::Clock::TimerId m_tipRemoval = 0;
    std::shared_ptr<platform::Clock> m_tipClock;
    QString m_activityURL;
    QString m_activityTitle;
};
