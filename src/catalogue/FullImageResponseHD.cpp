#include "catalogue/FullImageResponseHD.h"

#include "catalogue/CatalogueJson.h"
#include "catalogue/CatalogueLog.h"
#include "platform/XmlMarkupBounds.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

constexpr int kFolderNameLength = 8;

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

QString content(const xmlNode* node)
{
    if (!node)
        return {};
    xmlChar* text = xmlNodeGetContent(node);
    const QString result = text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
    xmlFree(text);
    return result;
}

// The UTF-16 units of UTF-8 text: a four-byte sequence is two, continuation bytes none.
qint64 utf16Units(const xmlChar* text)
{
    qint64 units = 0;
    for (const xmlChar* c = text; c && *c; ++c)
        units += (*c & 0xC0) == 0x80 ? 0 : (*c >= 0xF0 ? 2 : 1);
    return units;
}

// The UTF-16 units of what content() makes of a node, counted where the tree holds its text:
// nothing is copied. An element's content is the text of its text and character data nodes at
// every depth.
qint64 contentUnits(const xmlNode* node)
{
    if (!node)
        return 0;
    if (node->type != XML_ELEMENT_NODE)
        return utf16Units(node->content);
    qint64 units = 0;
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            units += contentUnits(child);
        else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            units += utf16Units(child->content);
    }
    return units;
}

const xmlNode* childNamed(const xmlNode* parent, const char* name)
{
    for (const xmlNode* n = parent->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST name) == 0)
            return n;
    }
    return nullptr;
}

// The marks of the document that may each start a node of its tree: a reply with more of them
// would make the parser build more than the list may cost. The count stops past the bound.
qint64 nodeMarks(const QByteArray& xml)
{
    qint64 marks = 0;
    for (const char c : xml) {
        marks += c == '<' || c == '&' || c == '=';
        if (marks > FullImageResponseHD::kMaxNodeMarks)
            break;
    }
    return marks;
}

// Why the reader does not build the list, or empty.
QString refusalOf(const QByteArray& xml)
{
    const QString markup = platform::XmlMarkupBounds::refusal(xml);
    if (!markup.isEmpty())
        return markup;
    if (nodeMarks(xml) > FullImageResponseHD::kMaxNodeMarks)
        return QStringLiteral("more than %1 marks of markup").arg(FullImageResponseHD::kMaxNodeMarks);
    return {};
}

} // namespace

FullImageResponseHD::FullImageResponseHD(const QByteArray& xml)
{
    status = -1;
    if (xml.isEmpty() || xml.size() > CatalogueJson::kMaxReplyBytes)
        return;
    // The parser spends its work on a start tag, and builds the whole tree, before anything of
    // ours sees it: the markup is counted first. The parser is told the bytes are UTF-8, whatever
    // the list declares, so the count is made on what it reads.
    const QString refusal = refusalOf(xml);
    if (!refusal.isEmpty()) {
        qCWarning(lcCatalogue, "singer image list of %lld bytes refused: %s", qlonglong(xml.size()),
                  qPrintable(refusal));
        return;
    }
    const int options = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    const std::unique_ptr<xmlDoc, DocFree> doc(
        xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "utf8", options));
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) {
        qCWarning(lcCatalogue, "singer image list of %lld bytes not parsed", qlonglong(xml.size()));
        return;
    }
    const xmlNode* fileDir = childNamed(root, "FileDir");
    if (!fileDir)
        return;
    status = -2;
    const xmlNode* infos = childNamed(root, "ImageInfos");
    if (!infos)
        return;
    // The texts are counted where the tree holds them, before any is copied: the folder's text is
    // repeated in every address, and a list of one long text would otherwise be copied, then
    // built into an address, before it was refused.
    const qint64 folderUnits = contentUnits(fileDir);
    const qint64 addressPartUnits = QStringLiteral("softimage/").size() + kFolderNameLength + 1;
    qint64 characters = 0;
    qint64 singerUnits = 0;
    const xmlNode* singerNode = nullptr;
    for (const xmlNode* entry = infos->children; entry; entry = entry->next) {
        const xmlNode* nameNode = entry->children;
        if (!singerNode && nameNode && nameNode->next && contentUnits(nameNode->next) > 0) {
            singerNode = nameNode->next;
            singerUnits = contentUnits(singerNode);
        }
        const qint64 nameUnits = contentUnits(nameNode);
        if (nameUnits >= kFolderNameLength)
            characters += folderUnits + addressPartUnits + nameUnits;
        if (characters + singerUnits > kMaxCharacters) {
            qCWarning(lcCatalogue, "singer image list of %lld bytes refused: its addresses hold more than %lld characters",
                      qlonglong(xml.size()), qlonglong(kMaxCharacters));
            status = -1;
            return;
        }
    }
    // Entries are read as the document has them: file name first, singer second.
    const QString base = content(fileDir);
    singer = content(singerNode);
    for (const xmlNode* entry = infos->children; entry; entry = entry->next) {
        const QString fileName = content(entry->children);
        if (fileName.size() >= kFolderNameLength)
            urls.append(base + QStringLiteral("softimage/") + fileName.left(kFolderNameLength) + u'/' + fileName);
    }
    status = 0;
}
