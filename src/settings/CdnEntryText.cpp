/*
 * Gathers text and cuts marker strings out of it, using a doubly linked list of indexes laid over
 * a buffer that only grows. append links new characters at the tail, find follows the links to a
 * marker, and remove unlinks it. An index keeps naming the same character, so the position saved
 * for each marker stays usable between pieces.
 */
#include "settings/CdnEntryText.h"

CdnEntryText::CdnEntryText()
    : m_markers{{QLatin1String("<![CDATA["), 0}, {QLatin1String("]]>"), 0}}
{
}

void CdnEntryText::append(QStringView piece)
{
    const qsizetype start = m_chars.size();
    m_chars.append(piece);
    for (qsizetype at = start; at < m_chars.size(); ++at) {
        m_next.append(-1);
        m_prev.append(m_last);
        m_removed.append(false);
        if (m_last >= 0)
            m_next[m_last] = at;
        else
            m_first = at;
        m_last = at;
    }
}

void CdnEntryText::appendCdata(QStringView piece) { append(piece); }

void CdnEntryText::appendCharacters(QStringView piece)
{
    append(piece);
    // The opening marker is cut first, so the search for the closing one already sees the text
    // joined across that cut.
    for (Marker& marker : m_markers) {
        const qsizetype at = find(marker);
        if (at >= 0)
            remove(at, marker.text.size());
    }
}

qsizetype CdnEntryText::find(Marker& marker)
{
    const qsizetype end = m_chars.size();
    const qsizetype length = marker.text.size();
    for (qsizetype at = marker.from; at >= 0 && at < end; at = m_next[at]) {
        qsizetype next = at;
        qsizetype matched = 0;
        for (; matched < length && next >= 0; ++matched, next = m_next[next]) {
            ++m_comparisons;
            if (m_chars[next] != marker.text[matched])
                break;
        }
        // With "ab]]" gathered, the search for "]]>" stops at index 2 and returns -1; a following
        // ">" then completes the match from 2.
        if (matched == length || next < 0) {
            // Found, or the text ends inside what may still become an occurrence: the search
            // after the next piece starts here.
            marker.from = at;
            return matched == length ? at : -1;
        }
    }
    // The next character appended gets this index, so the next search begins with it.
    marker.from = end;
    return -1;
}

qsizetype CdnEntryText::back(qsizetype at, qsizetype count) const
{
    for (; count > 0; --count) {
        // The end position has no m_prev entry, so the first step back from it goes to m_last.
        const qsizetype before = at < m_chars.size() ? m_prev[at] : m_last;
        if (before < 0)
            break;
        at = before;
    }
    return at;
}

void CdnEntryText::remove(qsizetype first, qsizetype count)
{
    qsizetype last = first;
    m_removed[first] = true;
    for (qsizetype n = 1; n < count; ++n) {
        last = m_next[last];
        m_removed[last] = true;
    }
    const qsizetype before = m_prev[first];
    const qsizetype after = m_next[last];
    if (before >= 0)
        m_next[before] = after;
    else
        m_first = after;
    if (after >= 0)
        m_prev[after] = before;
    else
        m_last = before;
    // An occurrence the removal made joins characters on both sides of the gap, so it begins at
    // most a marker's length before it; none can begin at a removed character.
    const qsizetype gap = after >= 0 ? after : m_chars.size();
    // Both positions are adjusted because cutting one marker can complete the other. For "]]>" the
    // walk back covers at most two kept characters. Comparing indexes with qMin works because the
    // links run in ascending order.
    for (Marker& marker : m_markers) {
        const qsizetype from = marker.from < m_chars.size() && m_removed[marker.from] ? gap : marker.from;
        marker.from = qMin(from, back(gap, marker.text.size() - 1));
    }
}

QString CdnEntryText::text() const
{
    QString text;
    text.reserve(m_chars.size());
    for (qsizetype at = m_first; at >= 0; at = m_next[at])
        text.append(m_chars[at]);
    return text;
}
