#pragma once

#include <QXmlStreamReader>

namespace platform {

// Reading of the XML documents the service sends and the files the application keeps. None of
// them needs a document type of its own: a document type that declares anything (an internal
// subset, entities above all) is refused before a single reference is expanded, since one entity
// of a few kilobytes referenced some hundred thousand times expands to gigabytes within a
// document of a few hundred. A document type line without an internal subset, as the property
// lists carry, is read as before.
class PlainXml {
public:
    PlainXml() = delete;

    // The reader's next token; a document type with declarations raises the reader's error
    // instead, and the token is then Invalid.
    static QXmlStreamReader::TokenType readNext(QXmlStreamReader& xml);
    // Reads up to the root element's start tag; false when there is none or the document was
    // refused.
    static bool readToRoot(QXmlStreamReader& xml);
    // Whether the reader stopped at a document type with declarations.
    static bool refused(const QXmlStreamReader& xml);
};

} // namespace platform
