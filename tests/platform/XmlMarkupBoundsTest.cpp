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
    constexpr int kNamespaces = XmlMarkupBounds::kMaxNamespaceDeclarations;
    const QList<Row> rows = {
        {"attributes of one element", rootWith(kAttributes), true},
        {"attributes of one element, past", rootWith(kAttributes + 1), false},
        {"attribute pairs of the document", valuesWith(kElementsOfPairs, kAttributes), true},
        {"attribute pairs of the document, past", valuesWith(kElementsOfPairs + 1, kAttributes), false},
        {"namespace declarations", valuesWith(kNamespaces, 1, "xmlns:p"), true},
        {"namespace declarations, past", valuesWith(kNamespaces + 1, 1, "xmlns:p"), false},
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
