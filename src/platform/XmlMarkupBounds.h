#pragma once

#include <QByteArrayView>
#include <QString>

namespace platform {

// What an XML reader is allowed to spend on a document from outside, counted in one walk over
// its bytes before any reader sees them. Both readers the application uses (Qt's stream reader,
// libxml2) compare every attribute of an element with every earlier one, and look each prefixed
// name up through every namespace declaration in scope: work that grows with the square of a few
// hundred kilobytes of markup, spent inside the reader's read of one start tag, where no count
// of the caller's can stop it. No document the application reads comes near these bounds.
//
// The walk never undercounts what a reader takes: every attribute has its "=" outside quotes and
// before the next "<" (a value cannot hold one), and every namespace declaration starts with
// "xmlns" after a blank; a reader that fails inside a tag takes no attribute after the failure.
// It may count more (markup inside comments and CDATA sections counts as markup), which only
// matters for documents no one writes.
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
    // Namespace declarations in the whole document.
    static constexpr int kMaxNamespaceDeclarations = 64;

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
