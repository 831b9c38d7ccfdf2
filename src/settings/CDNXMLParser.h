#pragma once

#include "settings/CdnInfo.h"

#include <QByteArray>

#include <optional>

// Turns a server configuration document into its table: every element without child elements
// is one entry under its name (the last occurrence wins); an element with children is dropped.
class CDNXMLParser {
public:
    // The parser with its table, or nothing when the document is not well-formed XML or declares
    // a document type of its own or its markup passes a reader's bound; refused, when given, tells
    // the latter (PlainXml).
    static std::optional<CDNXMLParser> initWithData(const QByteArray& data, bool* refused = nullptr);

    const CdnTable& allUrlDict() const { return m_allUrlDict; }

private:
    CDNXMLParser() = default;
    CdnTable m_allUrlDict;
};
