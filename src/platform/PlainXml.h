#pragma once

#include <QByteArray>
#include <QXmlStreamReader>

namespace platform {

// Reading of the XML documents the service sends and the files the application keeps. None of
// them needs a document type of its own: a document type that declares anything (an internal
// subset, entities above all) is refused before a single reference is expanded, since one entity
// of a few kilobytes referenced some hundred thousand times expands to gigabytes within a
// document of a few hundred. A document type line without an internal subset, as the property
// lists carry, is read as before. Nor is a document whose markup passes what a reader may spend
// on it (XmlMarkupBounds): both are refused before the reader sees a byte of it.
class PlainXml {
public:
    PlainXml() = delete;

    // Gives the document to a reader that has none yet; a refused document is not given, and
    // the reader's error says why. A document the reader would decode otherwise than as UTF-8
    // (UTF-16 or UTF-32, or another encoding its XML declaration names) is decoded here and
    // given as text, so that the bounds are counted on what the reader reads.
    static void open(QXmlStreamReader& xml, const QByteArray& data);

    // The reader's next token; a document type with declarations raises the reader's error
    // instead, and the token is then Invalid.
    static QXmlStreamReader::TokenType readNext(QXmlStreamReader& xml);
    // Reads up to the root element's start tag; false when there is none or the document was
    // refused.
    static bool readToRoot(QXmlStreamReader& xml);
    // Whether the reader was refused the document or stopped at a document type with
    // declarations.
    static bool refused(const QXmlStreamReader& xml);
};

} // namespace platform
