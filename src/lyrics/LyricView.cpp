/*
 * Turns play positions into a current lyric row and keeps the offset of the shown file. When the
 * analysis finishes, the view clears itself, copies the rows and looks up the offset. Each
 * position then goes through showTick, which finds the row, calls OnChangeVlrLine if it differs
 * from the current one, and ends with OnShowVlrOnTime. An offset change is sent to LyricShower and
 * comes back through its notification.
 */
#include "lyrics/LyricView.h"

#include "foundation/UIColorColorEx.h"
#include "lyrics/LyricShower.h"
#include "lyrics/LyricShowerData.h"
#include "lyrics/LyricViewVlrAnalysis.h"
#include "platform/NotificationCenter.h"
#include "ui/Font.h"
#include "ui/Label.h"

LyricView::LyricView(const QRectF& frame)
    : ui::View(frame)
    , m_tipColor(UIColorColorEx::colorWithHexString(QStringLiteral("#cccccc")))
{
    setLyricSis(LyricViewVlrAnalysis::ShareLyricAnalysis());
    m_vlrView = new ui::View(bounds());
    m_vlrView->setAutoresizingMask(FlexibleWidth | FlexibleHeight | FlexibleLeftMargin | FlexibleRightMargin
                                   | FlexibleTopMargin | FlexibleBottomMargin);
    addSubview(m_vlrView);
    platform::NotificationCenter::defaultCenter()->addObserver(
        QString::fromLatin1(LyricShower::kChangeNotification), this, [this](const QString&, const QVariantMap& info) {
            // Offsets of other files are announced here too, so the name is compared before the
            // offset is read again.
            const QVariant object = info.value(QStringLiteral("object"));
            if (object.isValid() && LyricShowerData::fromMap(object.toMap()).lyricFileName == m_filePatch)
                m_lyricAdjustTime = ReadAdjustShowProgress();
        });
}

LyricView::~LyricView()
{
    // The observer's lambda captures this view, so it must be gone before the view is.
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    setLyricSis(nullptr);
}

void LyricView::setLyricSis(LyricViewVlrAnalysis* analysis)
{
    // The old analysis is left before the new one is joined, so the view is registered with one at
    // a time; null just leaves.
    if (m_lyricSis)
        m_lyricSis->RemoveDelegate(this);
    m_lyricSis = analysis;
    if (m_lyricSis)
        m_lyricSis->AddDelegate(this);
}

// Offset and position are in seconds, ticks in ms: 10 s with an offset of 0.5 gives 10500.
void LyricView::ShowVlrOnTime(double seconds) { showTick((seconds + m_lyricAdjustTime) * 1000.0); }

void LyricView::showTick(double tick)
{
    const int count = int(m_vlrRows.size());
    // The row before the first one that starts after the tick is current, which relies on rows in
    // order of start. With starts 0, 1000 and 2000 and a tick of 1500, row 2 is the first later
    // one and row 1 is taken. Before the first start, i = 0 gives -1 and the next pass gives row
    // 0.
    for (int i = 0; i < count; ++i) {
        int candidate = -1;
        if (m_vlrRows[i].start > tick)
            candidate = i - 1;
        // No row starts later once the last has begun, so the last is taken; this also covers a
        // single row.
        if (i == count - 1 && candidate == -1)
            candidate = count - 1;
        // The hook runs while m_nowVlrIndex still holds the old row, so an override can compare
        // the two.
        if (candidate >= 0 && candidate != m_nowVlrIndex) {
            OnChangeVlrLine(candidate);
            m_nowVlrIndex = candidate;
        }
        if (candidate >= 0)
            break;
    }
    OnShowVlrOnTime(tick);
}

void LyricView::LyricViewVlrAnalysisFinish(LyricViewVlrAnalysis* analysis)
{
    ClearVlr();
    // Set before the offset is read below, since the lookup goes by this name.
    m_filePatch = analysis->vlrPatch();
    {
        // The mutex is not recursive: ClearVlr above and the hook below may take it themselves, so
        // it is held for this block alone.
        std::lock_guard lock(m_vlrLock);
        m_vlrRows = analysis->vlrRows();
        m_nowVlrIndex = -1;
        m_lyricAdjustTime = ReadAdjustShowProgress();
    }
    OnExplaSongWordFinish();
}

void LyricView::ClearVlr()
{
    {
        std::lock_guard lock(m_vlrLock);
        m_vlrRows.clear();
        m_nowVlrIndex = -1;
        m_lyricAdjustTime = 0;
    }
    OnClearVlr();
}

void LyricView::OnExplaSongWordFinish()
{
    if (m_tipView)
        m_tipView->setAlpha(0);
    m_vlrView->setAlpha(1);
    if (m_vlrRows.isEmpty())
        SetTipviewWithMessage(QStringLiteral("Mubix音乐 聆听好音乐"));
}

void LyricView::OnClearVlr()
{
    m_vlrView->setAlpha(0);
    if (m_tipView)
        m_tipView->setAlpha(1);
}

void LyricView::SetTipviewWithMessage(const QString& text)
{
    // A missing tip casts to null as well, so both that and a tip of another kind lead to a new
    // label.
    auto* label = qobject_cast<ui::Label*>(m_tipView);
    if (!label) {
        label = new ui::Label(bounds());
        label->setBackgroundColor(Qt::transparent);
        label->setShadowColor(Qt::transparent);
        setTipView(label);
        label->setTextColor(m_tipColor);
        label->setFont(ui::Font::systemFont(m_tipFontSize));
    } else {
        label->setFrame(bounds());
    }
    label->setTextAlignment(Qt::AlignCenter);
    label->setText(text);
}

void LyricView::setTipView(ui::View* view)
{
    m_tipView = view;
    if (!view)
        return;
    view->removeFromSuperview();
    view->setUserInteractionEnabled(true);
    addSubview(view);
}

void LyricView::setTipColor(const QColor& color)
{
    m_tipColor = color;
    if (auto* label = qobject_cast<ui::Label*>(m_tipView))
        label->setTextColor(color);
}

std::optional<QFont> LyricView::tipfont()
{
    if (!m_tipfont) {
        if (auto* label = qobject_cast<ui::Label*>(m_tipView))
            m_tipfont = label->font();
    }
    return m_tipfont;
}

void LyricView::setTipfont(const QFont& font)
{
    m_tipfont = font;
    if (auto* label = qobject_cast<ui::Label*>(m_tipView))
        label->setFont(font);
}

void LyricView::setTipFontSize(qreal size)
{
    m_tipFontSize = size;
    if (m_tipfont)
        m_tipfont = ui::Font::withSize(*m_tipfont, size);
}

void LyricView::adjustShowProgress(double change)
{
    // Without a file there is no name to store the offset under.
    if (!m_filePatch.isEmpty())
        LyricShower::lyricShower()->addLyricAdjustInfo(m_filePatch, change);
}

void LyricView::resetShowProgress()
{
    if (!m_filePatch.isEmpty())
        LyricShower::lyricShower()->cancelLyricAdjust(m_filePatch);
}

double LyricView::ReadAdjustShowProgress() const
{
    return m_filePatch.isEmpty() ? 0.0 : LyricShower::lyricShower()->lyricAdjustTimeLen(m_filePatch);
}

QString LyricView::NowVlrRowText() const
{
    return m_nowVlrIndex >= 0 && m_nowVlrIndex < m_vlrRows.size() ? m_vlrRows[m_nowVlrIndex].text : QString();
}
