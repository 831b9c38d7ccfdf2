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

QVariant PropertyList::parse(const QByteArray& data, QString* error)
{
    QXmlStreamReader xml;
    PlainXml::open(xml, data);
    QVariant result;
    if (PlainXml::readToRoot(xml)) {
        if (xml.name() == QLatin1String("plist")) {
            if (xml.readNextStartElement()) {
                result = readValue(xml, 0);
                if (!xml.hasError())
                    xml.skipCurrentElement();
            } else if (!xml.hasError()) {
                xml.raiseError(QStringLiteral("empty <plist>"));
            }
        } else {
            xml.raiseError(QStringLiteral("not a property list"));
        }
    } else if (!xml.hasError()) {
        xml.raiseError(QStringLiteral("empty document"));
    }
    if (xml.hasError()) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return {};
    }
    return result;
}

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

// Why the opened file is refused before or after parsing; empty when it is not.
QString refusal(const QFile& file, const QVariant& value, const Limits& limits)
{
    if (limits.maxBytes >= 0 && file.size() > limits.maxBytes)
        return QStringLiteral("%1 bytes, more than a settings file holds (%2)").arg(file.size()).arg(limits.maxBytes);
    if (limits.dictRoot && value.isValid() && value.typeId() != QMetaType::QVariantMap)
        return QStringLiteral("the root is not a <dict>");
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
    QString problem = refusal(file, {}, limits);
    QVariant value;
    if (problem.isEmpty()) {
        value = PropertyList::parse(file.readAll(), &problem);
        if (value.isValid())
            problem = refusal(file, value, limits);
    }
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
