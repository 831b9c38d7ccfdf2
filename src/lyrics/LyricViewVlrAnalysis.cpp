/*
 * Turns lyric text into rows of timed words and hands them to listeners. SetVlrWithPatch passes a
 * new path to the reader, whose delegate is this object; text arriving at explaSongWord is parsed
 * on a pool thread, and the rows go back to the main thread, where they replace the old ones
 * before the listeners are told. A generation number, raised whenever the path changes, lets a
 * late result be recognised and dropped.
 */
#include "lyrics/LyricViewVlrAnalysis.h"

#include "foundation/fileengine.h"
#include "lyrics/LyricViewVlrAnalysisDelegate.h"
#include "platform/HandedOff.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThreadPool>

#include <limits>

namespace {

LyricViewVlrAnalysis* g_shared = nullptr;

// A run of digits as a 32-bit number; a run too long gives the limit.
int number(QStringView digits)
{
    qint64 value = 0;
    for (QChar c : digits) {
        // value is at most the int limit before this step, so the product fits in 64 bits;
        // 99999999999 stops early and gives 2147483647.
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }
    return int(value);
}

// "[1000,500]<0,200,0>Hel<200,300,0>lo" gives start 1000, duration 500, the words Hel (0, 200) and
// lo (200, 300), and the text "Hello". The third number in a word tag must be there but is not
// kept.
std::optional<LyricViewRow> parseLine(const QString& line)
{
    static const QRegularExpression startTag(QStringLiteral("\\[(\\d+),"));
    static const QRegularExpression durationTag(QStringLiteral(",(\\d+)\\]"));
    static const QRegularExpression wordTag(QStringLiteral("<(\\d+),(\\d+),(\\d+)>[^<^$]*"));
    const qsizetype bracket = line.indexOf(u']');
    // A line that ends at its first bracket has no room for words and yields no row.
    if (bracket < 0 || bracket + 1 >= line.size())
        return std::nullopt;
    const QRegularExpressionMatch start = startTag.match(line);
    const QRegularExpressionMatch duration = durationTag.match(line);
    if (!start.hasMatch() || !duration.hasMatch())
        return std::nullopt;
    LyricViewRow row;
    row.start = number(start.capturedView(1));
    row.duration = number(duration.capturedView(1));
    for (auto it = wordTag.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QStringView text = match.capturedView(0);
        text = text.mid(text.indexOf(u'>') + 1);
        // The text ends at a line break left inside the line.
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == u'\n' || text[i] == u'\r') {
                text = text.left(i);
                break;
            }
        row.words.append({number(match.capturedView(1)), number(match.capturedView(2)), text.toString()});
        row.text += text;
    }
    if (row.words.isEmpty())
        return std::nullopt;
    return row;
}

} // namespace

LyricViewVlrAnalysis* LyricViewVlrAnalysis::ShareLyricAnalysis()
{
    if (!g_shared)
        g_shared = new LyricViewVlrAnalysis;
    return g_shared;
}

void LyricViewVlrAnalysis::resetShared()
{
    delete g_shared;
    g_shared = nullptr;
}

LyricViewVlrAnalysis::LyricViewVlrAnalysis() { m_vlrengine.setVlrdel(this); }

void LyricViewVlrAnalysis::AddDelegate(LyricViewVlrAnalysisDelegate* listener)
{
    // A null, a repeated or an eleventh listener is ignored without a sign to the caller.
    if (listener && !m_delegates.contains(listener) && m_delegates.size() < kMaxDelegateSize)
        m_delegates.append(listener);
}

void LyricViewVlrAnalysis::RemoveDelegate(LyricViewVlrAnalysisDelegate* listener) { m_delegates.removeAll(listener); }

void LyricViewVlrAnalysis::notifyListeners()
{
    // Queued to the main thread; the shared instance may be gone by then.
    QMetaObject::invokeMethod(QCoreApplication::instance(), platform::handOff([] {
                                  // Walks a copy of the list, so a listener may remove itself
                                  // during its own call.
                                  if (g_shared)
                                      for (LyricViewVlrAnalysisDelegate* listener : QList(g_shared->m_delegates))
                                          listener->LyricViewVlrAnalysisFinish(g_shared);
                              }),
                              Qt::QueuedConnection);
}

bool LyricViewVlrAnalysis::SetVlrWithPatch(const QString& path)
{
    if (path.isEmpty() || !fileengine::isFileExistByFullPath(path)) {
        m_vlrRows.clear();
        notifyListeners();
        // Forgetting the path means the same file is read anew when it is next asked for.
        m_vlrPatch = QString();
        ++m_patchGeneration;
        return false;
    }
    if (path == m_vlrPatch) {
        // While a parse is running, its own end tells the listeners.
        if (m_lastTranResult && !m_onExpla)
            notifyListeners();
        return m_lastTranResult;
    }
    m_vlrPatch = path;
    // Raised before Translate, so that an explaSongWord called during it captures the new number.
    ++m_patchGeneration;
    m_lastTranResult = m_vlrengine.Translate(path);
    return m_lastTranResult;
}

void LyricViewVlrAnalysis::explaSongWord(const QString& text)
{
    const quint64 generation = m_patchGeneration;
    m_onExpla = true;
    QThreadPool::globalInstance()->start([text, generation] {
        QList<LyricViewRow> rows = arrVlrWithData(text);
        platform::performOnMain([rows = std::move(rows), generation]() mutable {
            // A file asked for in between delivers its own rows.
            if (!g_shared || g_shared->m_patchGeneration != generation)
                return;
            g_shared->m_vlrRows = std::move(rows);
            for (LyricViewVlrAnalysisDelegate* listener : QList(g_shared->m_delegates))
                listener->LyricViewVlrAnalysisFinish(g_shared);
            // Cleared after the listeners, so isParsing() is still true inside their callbacks.
            g_shared->m_onExpla = false;
        });
    });
}

QList<LyricViewRow> LyricViewVlrAnalysis::arrVlrWithData(const QString& text)
{
    QList<LyricViewRow> rows;
    // Only the pair splits lines; a lone line feed stays inside its line, and parseLine cuts the
    // word there.
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (auto row = parseLine(line))
            rows.append(*row);
    return rows;
}
