#pragma once

#include <QByteArrayView>
#include <QString>

namespace platform {

// What an XML reader is allowed to spend on a document from outside, counted in one walk over
// its bytes before any reader sees them. Both readers the application uses (Qt's stream reader,
// libxml2) compare every attribute of an element with every earlier one, and spend work on each
// element that grows with the namespace declarations in scope there (its own and those of the
// elements it stands in, which end with their element): work that grows with the square of a
// few hundred kilobytes of markup, spent inside the reader's read of one start tag, where no
// count of the caller's can stop it. Declarations that have gone out of scope cost nothing more:
// a feed that declares its namespace again on each entry reads as fast as one that does not. No
// document the application reads comes near these bounds.
//
// The walk never undercounts what a reader takes: every attribute has its "=" outside quotes and
// before the next "<" (a value cannot hold one), and every namespace declaration starts with
// "xmlns" after a blank; a reader that fails inside a tag takes no attribute after the failure.
// A scope ends only at an end tag, which a comment, CDATA section, processing instruction or
// document type cannot hold (the walk passes over them as the readers do, to their first end);
// a start tag cut short, which a reader either fails at or ends at once, keeps its scope open.
// Markup inside a document type's literals may count, which only matters for documents no one
// writes.
//
// The bytes are read as UTF-8 or any encoding that keeps ASCII's bytes for markup; PlainXml
// decodes other documents first.
class XmlMarkupBounds {
public:
    XmlMarkupBounds() = delete;

    // Attributes of one element.
    static constexpr int kMaxAttributes = 64;
    // Attribute pairs a reader compares over the whole document: the sum, over its elements, of
    // n(n - 1)/2 for n attributes.
    static constexpr qint64 kMaxAttributePairs = qint64(1) << 20;
    // Namespace declarations in scope at an element. Qt's reader, whose work on an element grows
    // the most with them, reads a document of them nested 64 deep a few tenths slower than the
    // same document without them, and one 256 deep three times slower.
    static constexpr int kMaxNamespacesInScope = 64;

    // Why the document passes a bound, or declares a document type of its own (an internal
    // subset: entities above all, whose references expand within the reader); empty when it
    // does neither.
    static QString refusal(QByteArrayView document);
    // refusal()'s text for a document type with declarations of its own.
    static QString declarationsRefusal();
    // Whether a reader's error text is one refusal() gives.
    static bool isRefusal(const QString& text);
};

} // namespace platform
