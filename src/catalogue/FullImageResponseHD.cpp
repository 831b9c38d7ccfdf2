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

} // namespace

FullImageResponseHD::FullImageResponseHD(const QByteArray& xml)
{
    status = -1;
    if (xml.isEmpty() || xml.size() > CatalogueJson::kMaxReplyBytes)
        return;
    // The parser spends its work on a start tag before anything of ours sees it: the markup is
    // counted first. The parser is told the bytes are UTF-8, whatever the list declares, so the
    // count is made on what it reads.
    const QString refusal = platform::XmlMarkupBounds::refusal(xml);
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
    for (const xmlNode* entry = infos->children; entry; entry = entry->next) {
        const xmlNode* nameNode = entry->children;
        const QString fileName = content(nameNode);
        if (singer.isEmpty() && nameNode)
            singer = content(nameNode->next);
        if (fileName.size() >= kFolderNameLength)
            urls.append(base + QStringLiteral("softimage/") + fileName.left(kFolderNameLength) + u'/' + fileName);
    }
    status = 0;
}
