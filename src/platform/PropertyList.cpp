#include "platform/PropertyList.h"

#include "platform/KeptFile.h"
#include "platform/PlainXml.h"
#include "platform/PlatformLog.h"

#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstring>
#include <optional>

namespace platform {

namespace {

// Arrays and dicts nested deeper than this refuse the document: the reader recurses once per
// level, and settings never come near it.
constexpr int kMaxDepth = 256;

QVariant readValue(QXmlStreamReader& xml, int depth);

// The reader's readings of a leaf's text, shared with the writer's read-back (below), so that
// what a write tells of the value read back is what the reader makes of it. Invalid where the
// reader refuses the text.
QVariant integerFrom(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant();
}

QVariant realFrom(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? QVariant(v) : QVariant();
}

QVariant dateFrom(const QString& text)
{
    const QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    return dt.isValid() ? QVariant(dt.toUTC()) : QVariant();
}

QByteArray dataFrom(const QString& text) { return QByteArray::fromBase64(text.toLatin1()); }

QVariant readDict(QXmlStreamReader& xml, int depth)
{
    QVariantMap map;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("key")) {
            xml.raiseError(QStringLiteral("expected <key> in <dict>"));
            return {};
        }
        const QString key = xml.readElementText();
        if (!xml.readNextStartElement()) {
            xml.raiseError(QStringLiteral("missing value for key \"%1\"").arg(key));
            return {};
        }
        QVariant value = readValue(xml, depth);
        if (xml.hasError())
            return {};
        map.insert(key, value);
    }
    return map;
}

QVariant readArray(QXmlStreamReader& xml, int depth)
{
    QVariantList list;
    while (xml.readNextStartElement()) {
        QVariant value = readValue(xml, depth);
        if (xml.hasError())
            return {};
        list.append(value);
    }
    return list;
}

// Reads the element the reader stands on, at the given nesting depth; leaves the reader on its
// end element.
QVariant readValue(QXmlStreamReader& xml, int depth)
{
    const auto name = xml.name();
    const bool container = name == QLatin1String("dict") || name == QLatin1String("array");
    if (container && depth >= kMaxDepth) {
        xml.raiseError(QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth));
        return {};
    }
    if (name == QLatin1String("dict"))
        return readDict(xml, depth + 1);
    if (name == QLatin1String("array"))
        return readArray(xml, depth + 1);
    if (name == QLatin1String("string"))
        return xml.readElementText();
    if (name == QLatin1String("integer")) {
        const QVariant v = integerFrom(xml.readElementText());
        if (!v.isValid())
            xml.raiseError(QStringLiteral("bad <integer>"));
        return v;
    }
    if (name == QLatin1String("real")) {
        const QVariant v = realFrom(xml.readElementText());
        if (!v.isValid())
            xml.raiseError(QStringLiteral("bad <real>"));
        return v;
    }
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        const bool v = name == QLatin1String("true");
        xml.skipCurrentElement();
        return v;
    }
    if (name == QLatin1String("date")) {
        const QVariant v = dateFrom(xml.readElementText());
        if (!v.isValid())
            xml.raiseError(QStringLiteral("bad <date>"));
        return v;
    }
    if (name == QLatin1String("data"))
        return dataFrom(xml.readElementText());
    xml.raiseError(QStringLiteral("unknown element <%1>").arg(name.toString()));
    return {};
}

// A write of markup, which may also follow what the reader makes of each value written (asked for
// by a caller that keeps the value in memory in place of reading the file again).
struct Writing {
    QXmlStreamWriter& xml;
    bool followsReadBack;
    bool readBackKnown = true; // false once a value is written whose reading is not told here
};

// The length of the character at i that an XML document may hold (2 for a whole surrogate
// pair), or 0 for one it may not: a control character other than tab, line feed and carriage
// return, a surrogate without its other half (UTF-8 cannot carry it), U+FFFE and U+FFFF.
qsizetype xmlCharacterAt(const QString& text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    if (c >= 0x20 && c < 0xD800)
        return 1;
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r' ? 1 : 0;
    if (QChar::isHighSurrogate(c))
        return i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode()) ? 2 : 0;
    return QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF ? 0 : 1;
}

// Whether the reader gives back exactly this text of a <string> or <key>.
bool readsBackAsWritten(const QString& text)
{
    for (qsizetype i = 0, n = 0; i < text.size(); i += n) {
        if ((n = xmlCharacterAt(text, i)) == 0)
            return false;
    }
    return true;
}

// The text without the characters an XML document may not hold. Qt's writer leaves out control
// characters itself, but with a lone surrogate, U+FFFE or U+FFFF in a text it left a file the
// reader refuses whole, and with it every other value the file kept (a song title of the
// remembered queue, from the service's escapes, may hold one).
QString xmlText(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0, n = 0; i < text.size(); i += qMax<qsizetype>(n, 1)) {
        if ((n = xmlCharacterAt(text, i)) > 0)
            kept.append(text.mid(i, n));
    }
    qWarning("PropertyList: %lld characters an XML file cannot hold are left out of a text",
             static_cast<long long>(text.size() - kept.size()));
    return kept;
}

// Text of a <string> or <key>. A carriage return is written as a character reference: a reader
// turns a raw one into a line feed.
void writeTextElement(Writing& w, const QString& name, const QString& text)
{
    if (!readsBackAsWritten(text)) {
        // The reading is the text without them: the file is read again rather than told here.
        w.readBackKnown = false;
        writeTextElement(w, name, xmlText(text));
        return;
    }
    QXmlStreamWriter& xml = w.xml;
    xml.writeStartElement(name);
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(u'\r'); at >= 0; at = text.indexOf(u'\r', from)) {
        xml.writeCharacters(text.mid(from, at - from));
        xml.writeEntityReference(QStringLiteral("#13"));
        from = at + 1;
    }
    xml.writeCharacters(text.mid(from));
    xml.writeEndElement();
}

using ReadBack = std::optional<QVariant>; // what the reader makes of a value; none: the value itself

// The reading of a leaf written as text, through the reader's own conversion: none when it is
// the value itself.
ReadBack leafRead(Writing& w, const QVariant& value, const QVariant& read)
{
    if (!read.isValid()) {
        w.readBackKnown = false; // the reader would refuse the whole file
        return std::nullopt;
    }
    if (read.typeId() != value.typeId() || read.typeId() == QMetaType::QDateTime) // a date may be of another zone
        return read;
    if (read.typeId() == QMetaType::Double) { // -0.0 == 0.0, but they are two reals
        const double a = read.toDouble(), b = value.toDouble();
        return std::memcmp(&a, &b, sizeof a) == 0 ? ReadBack() : ReadBack(read);
    }
    return read == value ? ReadBack() : ReadBack(read);
}

// A leaf written as an element holding text, and its reading as `from` makes it.
ReadBack writeLeaf(Writing& w, const QString& name, const QString& text, const QVariant& value,
                   QVariant (*from)(const QString&))
{
    w.xml.writeTextElement(name, text);
    return w.followsReadBack ? leafRead(w, value, from(text)) : std::nullopt;
}

ReadBack writeValue(Writing& w, const QVariant& value);

ReadBack writeMap(Writing& w, const QVariantMap& map, bool given)
{
    w.xml.writeStartElement(QStringLiteral("dict"));
    std::optional<QVariantMap> read;
    for (auto it = map.begin(); it != map.end(); ++it) {
        writeTextElement(w, QStringLiteral("key"), it.key());
        if (ReadBack item = writeValue(w, it.value())) {
            if (!read)
                read = map;
            read->insert(it.key(), *item);
        }
    }
    w.xml.writeEndElement();
    if (!w.followsReadBack || (given && !read))
        return std::nullopt;
    return QVariant(read.value_or(map));
}

ReadBack writeList(Writing& w, const QVariantList& list, bool given)
{
    w.xml.writeStartElement(QStringLiteral("array"));
    std::optional<QVariantList> read;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (ReadBack item = writeValue(w, list.at(i))) {
            if (!read)
                read = list;
            (*read)[i] = *item;
        }
    }
    w.xml.writeEndElement();
    if (!w.followsReadBack || (given && !read))
        return std::nullopt;
    return QVariant(read.value_or(list));
}

ReadBack writeValue(Writing& w, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: return writeMap(w, value.toMap(), true);
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return writeMap(w, map, false);
    }
    case QMetaType::QVariantList: return writeList(w, value.toList(), true);
    case QMetaType::QStringList: return writeList(w, value.toList(), false);
    case QMetaType::Bool:
        w.xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return std::nullopt;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return writeLeaf(w, QStringLiteral("integer"), value.toString(), value, integerFrom);
    case QMetaType::Double:
    case QMetaType::Float:
        return writeLeaf(w, QStringLiteral("real"), QString::number(value.toDouble(), 'g', 17), value, realFrom);
    case QMetaType::QDateTime:
        return writeLeaf(w, QStringLiteral("date"), value.toDateTime().toUTC().toString(Qt::ISODateWithMs), value,
                         dateFrom);
    case QMetaType::QByteArray:
        w.xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        return std::nullopt; // Base64 gives the bytes back as they were
    default: {
        const QString text = value.toString();
        writeTextElement(w, QStringLiteral("string"), text);
        // The reader gives an element without characters as a null text.
        const bool same = value.typeId() == QMetaType::QString && (!text.isEmpty() || text.isNull());
        if (!w.followsReadBack || same)
            return std::nullopt;
        return QVariant(text.isEmpty() ? QString() : text);
    }
    }
}

} // namespace

namespace {

const QString kNoDictRoot = QStringLiteral("the root is not a <dict>");

// Reads up to the start tag of the property list's value; false, with the reader's error, when
// the document holds none.
bool readToValue(QXmlStreamReader& xml)
{
    if (!PlainXml::readToRoot(xml)) {
        if (!xml.hasError())
            xml.raiseError(QStringLiteral("empty document"));
        return false;
    }
    if (xml.name() != QLatin1String("plist")) {
        xml.raiseError(QStringLiteral("not a property list"));
        return false;
    }
    if (!xml.readNextStartElement()) {
        if (!xml.hasError())
            xml.raiseError(QStringLiteral("empty <plist>"));
        return false;
    }
    return true;
}

// With dictRoot, a value other than a dict is refused at its start tag, before anything of it is
// built.
QVariant parseDocument(const QByteArray& data, QString* error, bool dictRoot)
{
    QXmlStreamReader xml;
    PlainXml::open(xml, data);
    QVariant result;
    if (readToValue(xml)) {
        if (dictRoot && xml.name() != QLatin1String("dict")) {
            xml.raiseError(kNoDictRoot);
        } else {
            result = readValue(xml, 0);
            if (!xml.hasError())
                xml.skipCurrentElement();
        }
    }
    if (xml.hasError()) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return {};
    }
    return result;
}

} // namespace

QVariant PropertyList::parse(const QByteArray& data, QString* error) { return parseDocument(data, error, false); }

QByteArray PropertyList::serialize(const QVariant& value, QVariant* asRead)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    Writing writing{xml, asRead != nullptr};
    const ReadBack read = writeValue(writing, value);
    xml.writeEndElement();
    xml.writeEndDocument();
    if (asRead)
        *asRead = !writing.readBackKnown ? QVariant() : read ? *read : value;
    return out;
}

namespace {

enum class Outcome { Read, Unopened, Refused };

struct Limits {
    qint64 maxBytes = PropertyList::kMaxSettingsBytes;
    bool dictRoot = false;
};

// The bytes of a file's head in which its root is looked for first.
constexpr qint64 kHeadBytes = 64 * 1024;

// Whether the root value starts within the file's head and is no dict: such a file is refused
// without reading the rest of it. A head that is cut before the root's start tag, or does not
// read, tells nothing; the whole file's read answers then.
bool headHasOtherRoot(QFile& file)
{
    QXmlStreamReader xml;
    PlainXml::open(xml, file.peek(kHeadBytes));
    return readToValue(xml) && xml.name() != QLatin1String("dict");
}

// Why the opened file is refused before it is read whole; empty when it is not.
QString refusal(QFile& file, const Limits& limits)
{
    if (file.size() > limits.maxBytes)
        return QStringLiteral("%1 bytes, more than a settings file holds (%2)").arg(file.size()).arg(limits.maxBytes);
    if (limits.dictRoot && headHasOtherRoot(file))
        return kNoDictRoot;
    return {};
}

QVariant readFile(const QString& path, QString* error, Outcome& outcome, const Limits& limits = {})
{
    // Only a regular file is opened (KeptFile logs what else stands there): a FIFO at the path
    // would hold the reader until a writer comes, a device would never end.
    QFile file;
    if (KeptFile::openRegular(path, file) != KeptFile::Found::File) {
        if (error)
            *error = QStringLiteral("%1: not opened as a regular file").arg(path);
        outcome = Outcome::Unopened;
        return {};
    }
    QString problem = refusal(file, limits);
    QVariant value;
    if (problem.isEmpty())
        value = parseDocument(file.readAll(), &problem, limits.dictRoot);
    outcome = problem.isEmpty() ? Outcome::Read : Outcome::Refused;
    if (problem.isEmpty())
        return value;
    qCWarning(lcPlatform, "property list %s not parsed: %s", qPrintable(path), qPrintable(problem));
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, problem);
    return {};
}

} // namespace

QVariant PropertyList::read(const QString& path, QString* error)
{
    Outcome outcome;
    return readFile(path, error, outcome);
}

QVariant PropertyList::readSettings(const QString& path, QString* error)
{
    Outcome outcome;
    QString reason;
    QVariant value = readFile(path, &reason, outcome, {kMaxSettingsBytes, true});
    if (error)
        *error = reason;
    if (outcome != Outcome::Refused)
        return value;
    KeptFile::setAside(path, reason);
    return value;
}

bool PropertyList::write(const QString& path, const QVariant& value, QString* error, KeptFile::Access access,
                         QVariant* asRead)
{
    return KeptFile::write(path, serialize(value, asRead), error, access);
}

} // namespace platform
