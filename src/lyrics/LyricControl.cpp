/*
 * Feeds the lyric views with a parsed lyric and the moving play position. setLyric() empties the
 * model and has the vlr engine read the file; the text comes in through explaSongWord(), which
 * parses it into rows. Two notifications do the rest: one brings positions, which end in the
 * subclass's onPlayProgress(), the other brings changes of the time offset. Loading and clearing
 * change the model under m_vlrDataLock.
 */
#include "lyrics/LyricControl.h"

#include "foundation/UIColorColorEx.h"
#include "foundation/UIFontMXFont.h"
#include "foundation/fileengine.h"
#include "lyrics/LyricEngineHooks.h"
#include "lyrics/LyricFlags.h"
#include "lyrics/LyricShower.h"
#include "lyrics/LyricShowerData.h"
#include "platform/MainThread.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPointer>

LyricControl::LyricControl(const QRectF& frame)
    : ui::View(frame)
{
    m_vlrengine.setVlrdel(this);
    registerNotify();
}

// The observers must go first, since the offset observer captures a bare this. A claim left
// standing would keep the engine at the fast pace after the view is gone.
LyricControl::~LyricControl()
{
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    if (m_holdsRealTime)
        LyricEngineHooks::releaseRealTimeProgress();
}

void LyricControl::registerNotify()
{
    auto center = platform::NotificationCenter::defaultCenter();
    // The position is handed to the main thread and may run there after the view is deleted; the
    // guarded pointer is then null and the position is dropped.
    QPointer<LyricControl> self(this);
    center->addObserver(QStringLiteral("PLAY_PROGRSS"), this, [self](const QString&, const QVariantMap& info) {
        if (!g_isPlayView)
            return;
        const double seconds = info.value(QStringLiteral("CurDuration")).toDouble();
        // The engine may post from its own thread while a stream stands still.
        platform::performOnMain([self, seconds] {
            if (self)
                self->playProgress(seconds);
        });
    });
    center->addObserver(QString::fromLatin1(LyricShower::kChangeNotification), this,
                        [this](const QString&, const QVariantMap& info) {
                            // A change that carries no object puts the offset back to 0.
                            const QVariant object = info.value(QStringLiteral("object"));
                            m_lyricAdjustTime =
                                object.isValid() ? LyricShowerData::fromMap(object.toMap()).adjustTimeLen : 0.0;
                        });
}

void LyricControl::setLyric(const QString& fileName)
{
    // Clearing comes before the load because parsing appends: without it the new file's rows would
    // follow those of the old one.
    clearVlrData();
    if (fileName.isNull())
        return;
    m_vlrengine.Translate(fileengine::lyricPath() + u'/' + fileName);
    m_curLyricFileName = fileName;
    m_lyricAdjustTime = LyricShower::lyricShower()->lyricAdjustTimeLen(fileName);
}

void LyricControl::clearVlrData()
{
    {
        std::lock_guard lock(m_vlrDataLock);
        m_model.clear();
        m_nowRow = 0;
    }
    m_curLyricFileName = QString();
}

void LyricControl::explaSongWord(const QString& text)
{
    // A new model is built outside the lock and swapped in, so a position never sees half of it.
    LyricModel parsed;
    parsed.parse(text);
    // An empty model takes the finished rows by a move, which keeps the lock short. A model that
    // already has rows gets the text's rows added behind them.
    std::lock_guard lock(m_vlrDataLock);
    if (m_model.isEmpty())
        m_model = std::move(parsed);
    else
        m_model.parse(text);
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("lyric_token_complete"));
}

void LyricControl::adjustShowProgress(double change)
{
    // Only the store is changed here; m_lyricAdjustTime follows when the observer of LyricShower's
    // change notification runs.
    if (!m_curLyricFileName.isNull())
        LyricShower::lyricShower()->addLyricAdjustInfo(m_curLyricFileName, change);
}

void LyricControl::resetShowProgress()
{
    if (!m_curLyricFileName.isNull())
        LyricShower::lyricShower()->cancelLyricAdjust(m_curLyricFileName);
}

void LyricControl::setNeedRealTimeProgress(bool on)
{
    // Repeated calls with the same value stop here, so one view never holds more than one claim
    // and gives back only what it took.
    if (on == m_holdsRealTime)
        return;
    m_holdsRealTime = on;
    if (on)
        LyricEngineHooks::claimRealTimeProgress();
    else
        LyricEngineHooks::releaseRealTimeProgress();
}

void LyricControl::playProgress(double seconds)
{
    if (seconds < 0)
        return;
    // Kept in seconds, unlike the model's ticks. tickForPosition() converts: 12.5 s with an offset
    // of 0.5 s gives 13000 ms.
    m_playTick = seconds;
    onPlayProgress(seconds);
}

QFont LyricControl::lyricFont(qreal size) { return UIFontMXFont::MXFontWithSize(size); }

// Every position tick measures the sung row's words again: the same few texts in one or two
// fonts. Shaping them anew each time cost more than the rest of the tick, so measures are kept,
// a bounded number per thread.
QSizeF LyricControl::wordDrawSize(const QString& text, const QFont& font)
{
    constexpr qsizetype kKept = 512;
    thread_local QHash<QString, QSizeF> measured;
    // The zero character keeps the font key and the text apart, so two different pairs cannot run
    // together into the same key.
    const QString key = font.key() + QChar(0) + text;
    const auto it = measured.constFind(key);
    if (it != measured.constEnd())
        return *it;
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    // The whole store is emptied at 512 entries rather than the oldest being dropped, so no order
    // of use has to be tracked.
    if (measured.size() >= kKept)
        measured.clear();
    measured.insert(key, size);
    return size;
}

double LyricControl::wordDrawWidth(const QString& word, int sung, int duration, const QFont& font)
{
    // -1 marks a word that cannot be measured, as distinct from a width of 0, and the test also
    // keeps the division below from a zero duration.
    if (word.isNull() || duration <= 0)
        return -1.0;
    const double width = wordDrawSize(word, font).width();
    // A word 40 wide with 150 of 300 ms sung gives 20; at 400 ms the time is capped at 300 and the
    // full 40 results.
    return width * double(qMin(sung, duration)) / double(duration);
}

double LyricControl::wordDrawWidth(const QString& word, const QFont& font)
{
    return word.isNull() ? -1.0 : wordDrawSize(word, font).width();
}

void LyricControl::setLyricSize(int normal, int selected)
{
    m_lyricFontNormalSize = normal;
    m_lyricFontSelSize = selected;
}

void LyricControl::setLyricColor(const QString& normal, const QString& selected)
{
    m_normalColor = normal;
    m_selColor = selected;
}

QColor LyricControl::colorOr(const QString& text, const char* fallback)
{
    const QColor color = UIColorColorEx::colorWithHexString(text);
    return color.isValid() ? color : UIColorColorEx::colorWithHexString(QString::fromLatin1(fallback));
}
