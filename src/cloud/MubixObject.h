#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Base of plain records whose text form lists the fields the record's own class declares, as
// name=value pairs in declaration order, each followed by two blanks.
class MubixObject {
public:
    virtual ~MubixObject() = default;
    QString description() const;

    // The text form of a hash: lower-case hexadecimal in groups of four bytes between angle
    // brackets; "(null)" when missing.
    static QString dataText(const QByteArray& data);
    static QString text(const QString& value) { return value.isNull() ? QStringLiteral("(null)") : value; }

protected:
    // The record's own fields, in declaration order, as texts.
    virtual QList<QPair<QString, QString>> properties() const { return {}; }
};
