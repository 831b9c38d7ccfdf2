#include "foundation/MXCommonTools.h"

#include "foundation/PinyinFirstLetter.h"
#include "library/SongInfo.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kSections = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ#");
const QString kCasedSections = QStringLiteral("AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz#");
const QString kTitleKey = QStringLiteral("musictitle");
const QString kOtherSection = QStringLiteral("#");

// The song fields a sort key may name. A key the record lacks has no accessor.
struct SongKey {
    const char16_t* name;
    QVariant (*value)(const SongInfo&);
};

constexpr SongKey kSongKeys[] = {
    {u"musictitle", [](const SongInfo& s) { return QVariant(s.musictitle()); }},
    {u"PYFirstLetter", [](const SongInfo& s) { return QVariant(s.PYFirstLetter()); }},
    {u"fileExt", [](const SongInfo& s) { return QVariant(s.fileExt()); }},
    {u"bitrate", [](const SongInfo& s) { return QVariant(int(s.bitrate())); }},
};

const SongKey* findSongKey(const QString& key)
{
    for (const SongKey& k : kSongKeys) {
        if (key == QStringView(k.name))
            return &k;
    }
    return nullptr;
}

QString textOf(const SongInfoPtr& song, const SongKey* key) { return key ? key->value(*song).toString() : QString(); }

QList<SongInfoPtr> withoutNulls(const QList<SongInfoPtr>& songs)
{
    QList<SongInfoPtr> kept;
    std::copy_if(songs.cbegin(), songs.cend(), std::back_inserter(kept),
                 [](const SongInfoPtr& s) { return s != nullptr; });
    return kept;
}

// The order of QVariant::compare; two texts are compared as texts at once, without finding
// their type's comparison for every pair (a title sort is mostly that).
bool lessThan(const QVariant& a, const QVariant& b)
{
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(a.constData()) < *static_cast<const QString*>(b.constData());
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

// Ascending by the key's value (texts by code unit), equal values in the order given; the order
// given when the record has no such key.
QList<SongInfoPtr> sortedByKey(QList<SongInfoPtr> songs, const SongKey* key)
{
    if (!key)
        return songs;
    // Each song's value is read once: read anew for both sides of every comparison, the copies
    // cost more than the sort itself over a library of thousands of songs.
    std::vector<std::pair<QVariant, SongInfoPtr>> keyed;
    keyed.reserve(size_t(songs.size()));
    for (const SongInfoPtr& song : songs)
        keyed.emplace_back(key->value(*song), song);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return lessThan(a.first, b.first); });
    for (qsizetype i = 0; i < songs.size(); ++i)
        songs[i] = keyed[size_t(i)].second;
    return songs;
}

// The initial of a name as a one-character text: the pinyin initial of a Chinese first
// character, else the low byte of the first code unit read as Latin-1. Empty for an empty name.
QString initialOf(const QString& name, bool upper)
{
    if (name.isEmpty())
        return {};
    const QString initial(QChar(pinyinFirstLetter(name.at(0).unicode())));
    return upper ? initial.toUpper() : initial;
}

// The section of an initial in the alphabet, -1 when it names none.
qsizetype sectionOf(const QString& initial, const QString& alphabet)
{
    return initial.size() == 1 ? alphabet.indexOf(initial.at(0)) : -1;
}

// Items in one bucket per character of the alphabet; anything else goes to the last ("#").
template <typename T, typename NameOf>
QList<QList<T>> bucketsByInitial(const QList<T>& items, NameOf nameOf, const QString& alphabet, bool upper)
{
    QList<QList<T>> buckets(alphabet.size());
    for (const T& item : items) {
        const qsizetype section = sectionOf(initialOf(nameOf(item), upper), alphabet);
        buckets[section < 0 ? alphabet.size() - 1 : section].append(item);
    }
    return buckets;
}

template <typename T> QList<T> joined(const QList<QList<T>>& buckets)
{
    QList<T> all;
    for (const QList<T>& bucket : buckets)
        all += bucket;
    return all;
}

QList<SongInfoPtr> groupRecords(const QList<SongInfoPtr>& records, const QString& key)
{
    const SongKey* songKey = findSongKey(key);
    const auto nameOf = [songKey](const SongInfoPtr& s) { return textOf(s, songKey); };
    return joined(bucketsByInitial(sortedByKey(withoutNulls(records), songKey), nameOf, kCasedSections, false));
}

QStringList groupTexts(const QStringList& texts)
{
    return joined(bucketsByInitial(
        texts, [](const QString& t) { return t; }, kCasedSections, false));
}

} // namespace

MXCommonTools::SongSections MXCommonTools::sortArrayAndForIndex(const QList<SongInfoPtr>& songs, const QString& key)
{
    const SongKey* songKey = findSongKey(key);
    QList<SongInfoPtr> sorted = sortedByKey(withoutNulls(songs), songKey);
    if (key != kTitleKey) {
        if (songKey)
            std::reverse(sorted.begin(), sorted.end());
        return {sorted, {}};
    }

    sorted.removeIf([](const SongInfoPtr& s) { return s->musictitle().isEmpty(); });
    const auto titleOf = [](const SongInfoPtr& s) { return s->musictitle(); };
    const QList<QList<SongInfoPtr>> buckets = bucketsByInitial(sorted, titleOf, kSections, true);

    SongSections result;
    QList<SongInfoPtr> others; // "#" section, after the titles that begin with "#"
    qsizetype walked = 0;
    for (qsizetype b = 0; b < kSections.size(); ++b) {
        result.sectionStarts.insert(kSections.at(b), QString::number(walked));
        for (const SongInfoPtr& song : buckets[b]) {
            const QString initial = initialOf(song->musictitle(), true);
            const bool named = sectionOf(initial, kSections) >= 0;
            song->setPYFirstLetter(named ? initial : kOtherSection);
            (named ? result.songs : others).append(song);
        }
        walked += buckets[b].size();
    }
    result.songs += others;
    return result;
}

QList<SongInfoPtr> MXCommonTools::sortEditLocalListArray(const QList<SongInfoPtr>& records, const QString& key)
{
    return groupRecords(records, key);
}

QList<SongInfoPtr> MXCommonTools::sortEditListArray(const QList<SongInfoPtr>& records, const QString& key)
{
    return groupRecords(records, key);
}

QList<SongInfoPtr> MXCommonTools::sortArray(const QList<SongInfoPtr>& songs, const QString& key)
{
    return groupRecords(songs, key);
}

QStringList MXCommonTools::sortStringArrayWithOnlyABC(const QStringList& texts)
{
    QStringList sorted = texts;
    std::stable_sort(sorted.begin(), sorted.end());
    return groupTexts(sorted);
}

QStringList MXCommonTools::sortStringArray(const QStringList& texts) { return groupTexts(texts); }
