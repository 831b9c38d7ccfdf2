#pragma once

#include "lyrics/LyricViewRow.h"
#include "lyrics/vlr.h"
#include "lyrics/vlrdelegate.h"

#include <QList>
#include <QString>

class LyricViewVlrAnalysisDelegate;

// The second parser of the lyric text, for the older lyric views: one process-wide instance
// loads one file at a time, parses it off the main thread into rows of timed words, and tells
// its listeners (at most 10) on the main thread when the rows are ready. Nothing in the
// application shows those views; the parser waits for an owner that asks for a file.
class LyricViewVlrAnalysis : public vlrdelegate {
public:
    static constexpr int kMaxDelegateSize = 10;

    static LyricViewVlrAnalysis* ShareLyricAnalysis();
    static void resetShared();

    void AddDelegate(LyricViewVlrAnalysisDelegate* listener);
    void RemoveDelegate(LyricViewVlrAnalysisDelegate* listener);
    int delegateCount() const { return int(m_delegates.size()); }

    // Asks for the file at path to be shown; the reader's result (false: missing or unreadable).
    bool SetVlrWithPatch(const QString& path);
    void explaSongWord(const QString& text) override;
    // The parse itself; touches no state, any thread.
    static QList<LyricViewRow> arrVlrWithData(const QString& text);

    const QList<LyricViewRow>& vlrRows() const { return m_vlrRows; }
    QString vlrPatch() const { return m_vlrPatch; }
    bool isParsing() const { return m_onExpla; }

private:
    LyricViewVlrAnalysis();
    void notifyListeners();

    vlr m_vlrengine;
    QList<LyricViewRow> m_vlrRows;
    QString m_vlrPatch;
    quint64 m_patchGeneration = 0;
    bool m_lastTranResult = false;
    bool m_onExpla = false;
    QList<LyricViewVlrAnalysisDelegate*> m_delegates;
};
