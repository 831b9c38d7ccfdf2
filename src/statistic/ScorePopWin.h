#pragma once

#include "ui/AlertViewDelegate.h"

#include <QString>

#include <memory>

// The rating prompt: after a number of played songs (15 with a login, 20 without) it asks the user
// to rate the application, and reports the answer as event 117. "Later" holds it back for a day,
// "never" and "rate now" for good. Main thread.
class ScorePopWin : public ui::AlertViewDelegate {
public:
    static std::shared_ptr<ScorePopWin> scorePopwin();
    static void resetInstance();

    ScorePopWin();

    void setLimitPlayCount();
    void popScoreWinWhenPlaySong();
    // Shows the prompt; false when there is no window to show it over.
    bool popScoreWin();
    void alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index) override;
    // The answer of a button: 0 rate now, 1 never, 2 later.
    void answer(int index);
    bool isPopWinMoreThanOneDay() const;
    bool isMoreThanThreeDataAfterFirstStart() const;

    int songPlayCount() const { return m_songPlayCount; }
    bool isNoPopWin() const { return m_isNoPopWin; }
    int shownCount() const { return m_shownCount; }

private:
    int m_limitSongCountWhenLogin = 15;
    int m_limitSongCountWhenNotLogin = 20;
    QString m_noPopWinClientVersion;
    bool m_isNoPopWin = false;
    double m_lastPopScoreWinTime = 0;
    bool m_isVerNoPopScoreWin = false;
    bool m_isVerTodayNoPopScoreWin = false;
    int m_songPlayCount = 0;
    int m_shownCount = 0;
};
