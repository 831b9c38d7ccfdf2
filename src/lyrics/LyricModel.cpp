/*
 * Turns lyric text into rows with timed words and answers which row and word belong to a time.
 * parse() cuts the text into lines and parseRow() adds one entry per kept line to each of the four
 * lists, so a row number means the same line in all of them. Lookups go through findNear(), first
 * over the row starts and then over the word offsets within the row found.
 */
#include "lyrics/LyricModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void LyricModel::clear()
{
    m_rowBegin.clear();
    m_words.clear();
    m_wordStart.clear();
    m_wordDuration.clear();
}

double LyricModel::timeValue(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    QByteArray number;
    // Only characters that can form a number are copied, at most 64, so "12,5" stops at the comma
    // and reads as 12.
    for (; i < text.size() && number.size() < 64; ++i) {
        const char16_t c = text[i].unicode();
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            break;
        number.append(char(c));
    }
    if (number.isEmpty())
        return 0.0;
    const double value = std::strtod(number.constData(), nullptr);
    // An exponent such as 1e999 overflows to infinity in strtod() and is held at 100,000,000 here.
    return std::isnan(value) ? 0.0 : std::clamp(value, double(-kMaxTime), double(kMaxTime));
}

void LyricModel::parse(const QString& text)
{
    // Lines are split at "\r\n" only: a text with bare "\n" counts as one header line and gives no
    // rows.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (qsizetype i = kHeaderLines; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype bracket = line.indexOf(u']');
        // A line without "]" or with nothing after it adds to none of the lists, so they stay
        // aligned by row.
        if (bracket < 0 || bracket + 1 >= line.size())
            continue;
        parseRow(line, bracket);
    }
}

// For "[1000,500]<0,200>Hel<200,300>lo" the row starts at 1000, the words are "Hel" and "lo", the
// offsets 0 and 200, the durations 200 and 300. The second number in the brackets is not used.
void LyricModel::parseRow(const QString& line, qsizetype bracket)
{
    QString head = line.left(bracket);
    head.remove(u'[');
    m_rowBegin.append(timeValue(QStringView(head).split(u',').first()));

    // A second "]" ends the row's body; text after it is dropped.
    qsizetype end = line.indexOf(u']', bracket + 1);
    if (end < 0)
        end = line.size();
    const QStringView body = QStringView(line).mid(bracket + 1, end - bracket - 1);
    QStringList words;
    QList<double> starts;
    QList<double> durations;
    for (QStringView segment : body.split(u'<')) {
        const auto parts = segment.split(u'>');
        if (parts.size() != 2)
            continue;
        const auto times = parts[0].split(u',');
        starts.append(timeValue(times[0]));
        if (times.size() > 1)
            durations.append(timeValue(times[1]));
        if (!parts[1].isEmpty())
            words.append(parts[1].toString());
    }
    m_words.append(words);
    m_wordStart.append(starts);
    m_wordDuration.append(durations);
}

int LyricModel::findNear(double value, const QList<double>& times)
{
    // Expects ascending times. In {0, 200, 500}, 350 gives index 1, 600 gives 2 and -5 gives 0.
    for (qsizetype i = 0; i < times.size(); ++i) {
        if (times[i] == value)
            return int(i);
        if (times[i] > value)
            return int(qMax<qsizetype>(i - 1, 0));
    }
    return int(times.size()) - 1;
}

bool LyricModel::getPlayWordForTick(double tick, int* row, int* word, bool* last) const
{
    *row = -1;
    *word = -1;
    *last = false;
    const int r = rowIndexByPlayTick(tick);
    if (r < 0 || r >= m_rowBegin.size())
        return false;
    const double d = tick - m_rowBegin[r];
    // findNear() answers row 0 also for a tick before the first row; the negative distance tells
    // that case apart, and row and word stay -1.
    if (d < 0)
        return true;
    if (r >= m_wordStart.size())
        return false;
    const QList<double>& starts = m_wordStart[r];
    // Offsets count from the row's start: with the row at 1000, offsets {0, 200, 450} and tick
    // 1300, the distance is 300, the word is 1 and last is true, as 1 is the second to last index.
    const int w = findNear(d, starts);
    *row = r;
    *word = w;
    *last = w == starts.size() - 1 || w == starts.size() - 2;
    return true;
}

int LyricModel::rowStartTimeByIndex(int row) const
{
    if (row < 0 || row >= m_rowBegin.size())
        return -1;
    return int(m_rowBegin[row]);
}

bool LyricModel::getWordInfo(int row, int word, int* start, int* duration) const
{
    if (row < 0 || row >= m_wordStart.size() || row >= m_wordDuration.size())
        return false;
    const QList<double>& starts = m_wordStart[row];
    const QList<double>& durations = m_wordDuration[row];
    // A word outside the list still returns true and leaves both outputs untouched, so the caller
    // must set them beforehand.
    if (word >= 0 && word < starts.size()) {
        *start = int(starts[word]);
        if (word < durations.size())
            *duration = int(durations[word]);
    }
    return true;
}

QString LyricModel::lyricContent(double tick, int n) const
{
    const int row = rowIndexByPlayTick(tick);
    if (row < 0 || n < 1)
        return {};
    // For row 10 and n = 3 the window starts at 10 - 1 - 1 = 8 and runs to row 11; for n = 1 it is
    // rows 10 and 11.
    int first = n == 1 ? row : row - (n - 1) / 2 - 1;
    first = qMax(first, 0);
    QString text = QStringLiteral("");
    for (int r = first; r <= first + n && r < m_words.size(); ++r) {
        text += m_words[r].join(QString());
        if (!m_words[r].isEmpty())
            text += u'\n';
    }
    return text;
}

QString LyricModel::drawContent(int row, int w) const
{
    if (!hasWordList(row))
        return {};
    const QStringList& words = m_words[row];
    // Starts empty but not null, so w = 0 differs from a missing row:
    // LyricControl::wordDrawWidth() gives -1 for null text only.
    QString text = QStringLiteral("");
    for (int i = 0; i < w && i < words.size(); ++i)
        text += words[i];
    return text;
}

QString LyricModel::wordContent(int row, int word) const
{
    if (!hasWordList(row) || word < 0 || word >= m_words[row].size())
        return {};
    return m_words[row][word];
}

QString LyricModel::rowContent(int row) const
{
    return hasWordList(row) ? m_words[row].join(QString()) : QString();
}
