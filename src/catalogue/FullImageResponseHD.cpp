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
    const QString base = content(fileDir);
    status = -2;
    const xmlNode* infos = childNamed(root, "ImageInfos");
    if (!infos)
        return;
    // Entries are read as the document has them: file name first, singer second.
    qint64 characters = 0;
    for (const xmlNode* entry = infos->children; entry; entry = entry->next) {
        const xmlNode* nameNode = entry->children;
        const QString fileName = content(nameNode);
        if (singer.isEmpty() && nameNode)
            singer = content(nameNode->next);
        if (fileName.size() < kFolderNameLength)
            continue;
        QString url = base + QStringLiteral("softimage/") + fileName.left(kFolderNameLength) + u'/' + fileName;
        characters += url.size();
        if (characters + singer.size() > kMaxCharacters) {
            qCWarning(lcCatalogue, "singer image list of %lld bytes refused: its addresses hold more than %lld characters",
                      qlonglong(xml.size()), qlonglong(kMaxCharacters));
            singer.clear();
            urls.clear();
            status = -1;
            return;
        }
        urls.append(std::move(url));
    }
    status = 0;
}
