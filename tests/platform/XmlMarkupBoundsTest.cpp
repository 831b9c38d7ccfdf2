#include "platform/XmlMarkupBounds.h"
#include "platform/PlainXml.h"
#include "platform/PropertyList.h"

#include "ProbeConfig.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using platform::PlainXml;
using platform::PropertyList;
using platform::XmlMarkupBounds;

namespace {

const std::string kList = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n";

// The list's root with `count` attributes in all, its own version among them.
QByteArray rootWith(int count, const std::string& name = "a")
{
    return QByteArray::fromStdString(ProbeConfig::withAttributes(kList, std::size_t(count - 1), name));
}

// A list of `elements` values, each with `attributes` attributes.
QByteArray valuesWith(int elements, int attributes, const QByteArray& name = "a")
{
    QByteArray value = "<true";
    for (int i = 0; i < attributes; ++i)
        value += " " + name + QByteArray::number(i) + "='u'";
    value += "/>";
    return "<plist><array>" + value.repeated(elements) + "</array></plist>";
}

// A list of arrays nested `depth` deep, each declaring a namespace.
QByteArray nestedWith(int depth, const QByteArray& declaration = "xmlns:p='u'")
{
    return "<plist>" + ("<array " + declaration + ">").repeated(depth) + QByteArray("</array>").repeated(depth)
        + "</plist>";
}

QByteArray encoded(const QByteArray& utf8, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(QString::fromUtf8(utf8));
}

// The root's attributes written in UTF-7 (each "=" as "+AD0-"), in a list that names UTF-7 after
// its declaration: the bytes show no "=" of them.
QByteArray utf7RootWith(int count)
{
    QByteArray attributes;
    for (int i = 0; i < count; ++i)
        attributes += " a" + QByteArray::number(i) + "+AD0AJwAn-";
    return "<?xml version=\"1.0\" encoding=\"UTF-7\"?><plist" + attributes + "><dict/></plist>";
}

struct Row {
    const char* name;
    QByteArray document;
    bool read;
};

} // namespace

// Each unit a reader spends pairwise work on, just under and just over its bound, in every
// encoding a reader takes: a list within them is read, one past them refused.
TEST(XmlMarkupBounds, EachUnitIsReadUpToItsBoundAndRefusedPastIt)
{
    constexpr int kAttributes = XmlMarkupBounds::kMaxAttributes;
    constexpr qint64 kPairsOfOne = qint64(kAttributes) * (kAttributes - 1) / 2;
    constexpr int kElementsOfPairs = int(XmlMarkupBounds::kMaxAttributePairs / kPairsOfOne);
    constexpr int kNamespaces = XmlMarkupBounds::kMaxNamespacesInScope;
    const QList<Row> rows = {
        {"attributes of one element", rootWith(kAttributes), true},
        {"attributes of one element, past", rootWith(kAttributes + 1), false},
        {"attribute pairs of the document", valuesWith(kElementsOfPairs, kAttributes), true},
        {"attribute pairs of the document, past", valuesWith(kElementsOfPairs + 1, kAttributes), false},
        {"namespace declarations in scope", nestedWith(kNamespaces), true},
        {"namespace declarations in scope, past", nestedWith(kNamespaces + 1), false},
        {"the default namespace in scope, past", nestedWith(kNamespaces + 1, "xmlns='u'"), false},
        // Each value's declarations end with it, as a feed's that declares its namespace again on
        // each entry.
        {"a namespace declared again on each of many values", valuesWith(1000, 1, "xmlns:p"), true},
        {"the default namespace declared again on each of many arrays",
         "<plist><array>" + QByteArray("<array xmlns='u'><true/></array>").repeated(1000) + "</array></plist>", true},
        {"UTF-16", encoded(rootWith(kAttributes), QStringConverter::Utf16LE), true},
        {"UTF-16, past", encoded(rootWith(kAttributes + 1), QStringConverter::Utf16LE), false},
        {"UTF-32", encoded(rootWith(kAttributes), QStringConverter::Utf32BE), true},
        {"UTF-32, past", encoded(rootWith(kAttributes + 1), QStringConverter::Utf32BE), false},
        {"a declared encoding", utf7RootWith(kAttributes), true},
        {"a declared encoding, past", utf7RootWith(kAttributes + 1), false},
        // Markup in comments, CDATA sections and values counts, which real lists never have
        // much of; text and quoted "=" do not.
        {"= in text, quotes and comments",
         "<plist a='=' b=\"x'=\"><!-- " + QByteArray("=").repeated(200) + " --><string>" + QByteArray("=").repeated(200)
             + "</string></plist>",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString error;
        EXPECT_EQ(PropertyList::parse(row.document, &error).isValid(), row.read) << error.toStdString();
        if (!row.read) {
            EXPECT_TRUE(XmlMarkupBounds::isRefusal(error.section(": ", 1))) << error.toStdString();
        }
    }
}

// The reader is never handed a refused document: however many attributes (or attribute
// declarations in a document type) it holds, the reader reads not a character of it and its
// pairwise work is never spent.
TEST(XmlMarkupBounds, TheReaderReadsNothingOfARefusedDocument)
{
    for (const int count : {100000, 200000}) {
        const QByteArray list = rootWith(count);
        QByteArray declarations = "<!DOCTYPE plist [";
        for (int i = 0; i < count / 10; ++i)
            declarations += "<!ATTLIST plist a" + QByteArray::number(i) + " CDATA ''>";
        for (const QByteArray& document : {list, declarations + "]><plist/>"}) {
            QXmlStreamReader xml;
            PlainXml::open(xml, document);
            EXPECT_EQ(PlainXml::readNext(xml), QXmlStreamReader::Invalid) << count;
            EXPECT_EQ(xml.characterOffset(), 0) << count;
            EXPECT_TRUE(PlainXml::refused(xml)) << xml.errorString().toStdString();
        }
    }
}

// A namespace declaration's scope ends at its element's end tag, and nowhere else: an end tag in
// a comment, CDATA section or processing instruction ends nothing for a reader, nor does an empty
// element's end end its parent's.
TEST(XmlMarkupBounds, NamespacesStayInScopeUntilTheirElementEnds)
{
    constexpr int kNamespaces = XmlMarkupBounds::kMaxNamespacesInScope;
    // Elements nested `depth` deep, each declaring a namespace, `between` after each start tag.
    const auto nested = [](int depth, const QByteArray& between) {
        return "<r>" + ("<e xmlns:p='u'>" + between).repeated(depth) + QByteArray("</e>").repeated(depth) + "</r>";
    };
    const QList<Row> rows = {
        {"an end tag in comments", nested(kNamespaces + 1, "<!-- </e> -->"), false},
        {"an end tag in CDATA sections", nested(kNamespaces + 1, "<![CDATA[</e>]]>"), false},
        {"an end tag in processing instructions", nested(kNamespaces + 1, "<?p </e>?>"), false},
        {"an end tag in an attribute's value", nested(kNamespaces + 1, "<f a='</e>'/>"), false},
        {"an empty element declaring one more", nested(kNamespaces, "<f xmlns:q='u'/>"), false},
        {"empty elements each declaring one", "<r>" + QByteArray("<f xmlns:q='u'/>").repeated(1000) + "</r>", true},
        {"nested elements one after another", "<r>" + nested(kNamespaces, "").repeated(100) + "</r>", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(XmlMarkupBounds::refusal(row.document).isEmpty(), row.read);
    }
}
