#pragma once

#include "lyrics/LyricModel.h"
#include "lyrics/vlr.h"
#include "lyrics/vlrdelegate.h"
#include "platform/NotificationCenter.h"
#include "ui/View.h"

#include <QFont>

#include <mutex>

// Base of the karaoke lyric views: holds the model of one lyric file (read by vlr, parsed into
// rows and timed words), the user's time offset for that file, and follows the play position
// ("PLAY_PROGRSS") while the now-playing screen is shown. Draws nothing itself; subclasses paint
// in onPlayProgress. Main thread only; the model lock guards each parse and each position.
class LyricControl : public ui::View, public vlrdelegate {
    Q_OBJECT
public:
    enum LyricType { TwoLine = 1, MultiLine = 2 };

    explicit LyricControl(const QRectF& frame);
    ~LyricControl() override;

    // Loads the file of that name in the lyrics folder; a null name leaves no lyric.
    virtual void setLyric(const QString& fileName);
    virtual void clearVlrData();
    void explaSongWord(const QString& text) override;

    // Offsets of the loaded file, through the offset store; nothing without a file.
    void adjustShowProgress(double change);
    void resetShowProgress();

    // Asks the engine to announce the position every 0.005 s (true) for as long as this view
    // lives, or gives the request back (false). Each kind of lyric view asks when it is made; the
    // engine keeps the fast pace while any view's request stands.
    void setNeedRealTimeProgress(bool on);
    bool holdsRealTimeProgress() const { return m_holdsRealTime; }
    // Takes a position in seconds as the "PLAY_PROGRSS" observer does (negative ones dropped).
    void playProgress(double seconds);
    virtual void onPlayProgress(double seconds) = 0;

    // Lookups; the caller holds vlrDataLock().
    const LyricModel& model() const { return m_model; }
    std::mutex& vlrDataLock() { return m_vlrDataLock; }
    // The lookup time in ms for a play position in seconds, with the file's offset.
    double tickForPosition(double seconds) const { return (seconds + m_lyricAdjustTime) * 1000.0; }

    static QFont lyricFont(qreal size);
    static QSizeF wordDrawSize(const QString& text, const QFont& font);
    static double wordDrawWidth(const QString& word, int sung, int duration, const QFont& font);
    static double wordDrawWidth(const QString& word, const QFont& font);

    int nowRow() const { return m_nowRow; }
    double playTick() const { return m_playTick; }
    double lyricAdjustTime() const { return m_lyricAdjustTime; }
    int lyricType() const { return m_lyricType; }
    void setLyricType(int type) { m_lyricType = type; }
    void setLyricSize(int normal, int selected);
    void setLyricColor(const QString& normal, const QString& selected);
    QString normalColor() const { return m_normalColor; }
    QString selColor() const { return m_selColor; }
    QString curLyricFileName() const { return m_curLyricFileName; }
    int lyricShowRowCount() const { return m_lyricShowRowCount; }
    double curPlayingLabelWidth() const { return m_curPlayingLabelWidth; }

protected:
    // The colour of a text, or the fallback when it does not parse.
    static QColor colorOr(const QString& text, const char* fallback);

    LyricModel m_model;
    int m_nowRow = 0;
    double m_playTick = 0;
    double m_lyricAdjustTime = 0;
    int m_lyricType = 0;
    int m_lyricFontNormalSize = 0;
    int m_lyricFontSelSize = 0;
    int m_lyricShowRowCount = 0;
    double m_prePlayingLableWidth = 0;
    double m_curPlayingLabelWidth = 0;
    QString m_normalColor;
    QString m_selColor;
    QString m_curLyricFileName;

private:
    void registerNotify();

    vlr m_vlrengine;
    std::mutex m_vlrDataLock;
    bool m_holdsRealTime = false;
};
