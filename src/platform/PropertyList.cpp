#include "platform/PropertyList.h"

#include "platform/KeptFile.h"
#include "platform/PlainXml.h"
#include "platform/PlatformLog.h"

#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace platform {

namespace {

// Arrays and dicts nested deeper than this refuse the document: the reader recurses once per
// level, and settings never come near it.
constexpr int kMaxDepth = 256;

QVariant readValue(QXmlStreamReader& xml, int depth);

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
        bool ok = false;
        const qint64 v = xml.readElementText().trimmed().toLongLong(&ok);
        if (!ok)
            xml.raiseError(QStringLiteral("bad <integer>"));
        return v;
    }
    if (name == QLatin1String("real")) {
        bool ok = false;
        const double v = xml.readElementText().trimmed().toDouble(&ok);
        if (!ok)
            xml.raiseError(QStringLiteral("bad <real>"));
        return v;
    }
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        const bool v = name == QLatin1String("true");
        xml.skipCurrentElement();
        return v;
    }
    if (name == QLatin1String("date")) {
        const QDateTime dt = QDateTime::fromString(xml.readElementText().trimmed(), Qt::ISODate);
        if (!dt.isValid())
            xml.raiseError(QStringLiteral("bad <date>"));
        return dt.toUTC();
    }
    if (name == QLatin1String("data"))
        return QByteArray::fromBase64(xml.readElementText().toLatin1());
    xml.raiseError(QStringLiteral("unknown element <%1>").arg(name.toString()));
    return {};
}

// Text of a <string> or <key>. A carriage return is written as a character reference: a reader
// turns a raw one into a line feed.
void writeTextElement(QXmlStreamWriter& xml, const QString& name, const QString& text)
{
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

void writeValue(QXmlStreamWriter& xml, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        xml.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            writeTextElement(xml, QStringLiteral("key"), it.key());
            writeValue(xml, it.value());
        }
        xml.writeEndElement();
        return;
    }
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        writeValue(xml, map);
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant& item : value.toList())
            writeValue(xml, item);
        xml.writeEndElement();
        return;
    }
    case QMetaType::Bool:
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return;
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
    case QMetaType::UChar: xml.writeTextElement(QStringLiteral("integer"), value.toString()); return;
    case QMetaType::Double:
    case QMetaType::Float:
        xml.writeTextElement(QStringLiteral("real"), QString::number(value.toDouble(), 'g', 17));
        return;
    case QMetaType::QDateTime:
        xml.writeTextElement(QStringLiteral("date"), value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
        return;
    case QMetaType::QByteArray:
        xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        return;
    default: writeTextElement(xml, QStringLiteral("string"), value.toString()); return;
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

QByteArray PropertyList::serialize(const QVariant& value)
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
    writeValue(xml, value);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

namespace {

enum class Outcome { Read, Unopened, Refused };

struct Limits {
    qint64 maxBytes = -1; // no bound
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
    if (limits.maxBytes >= 0 && file.size() > limits.maxBytes)
        return QStringLiteral("%1 bytes, more than a settings file holds (%2)").arg(file.size()).arg(limits.maxBytes);
    if (limits.dictRoot && headHasOtherRoot(file))
        return kNoDictRoot;
    return {};
}

QVariant readFile(const QString& path, QString* error, Outcome& outcome, const Limits& limits = {})
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.exists())
            qCWarning(lcPlatform, "property list %s not read: %s", qPrintable(path), qPrintable(file.errorString()));
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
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

bool PropertyList::write(const QString& path, const QVariant& value, QString* error, KeptFile::Access access)
{
    return KeptFile::write(path, serialize(value), error, access);
}

} // namespace platform
