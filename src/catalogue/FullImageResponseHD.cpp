#include "catalogue/FullImageResponseHD.h"

#include "catalogue/CatalogueJson.h"
#include "catalogue/CatalogueLog.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

constexpr int kFolderNameLength = 8;

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

struct ContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// A list never declares a document type of its own: one that does (an internal subset follows
// its name) stops the parser before any declaration is read, since the text of a few entities
// referenced over and over is expanded again by every content read. The parser's private
// pointer is the flag.
void refuseDeclarations(void* context, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId)
{
    auto* parser = static_cast<xmlParserCtxt*>(context);
    xmlSAX2InternalSubset(context, name, externalId, systemId);
    if (parser->input && parser->input->cur && *parser->input->cur == '[') {
        *static_cast<bool*>(parser->_private) = true;
        xmlStopParser(parser);
    }
}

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
    const int options = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    const std::unique_ptr<xmlParserCtxt, ContextFree> parser(xmlNewParserCtxt());
    if (!parser)
        return;
    bool declares = false;
    parser->sax->internalSubset = refuseDeclarations;
    parser->_private = &declares;
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlCtxtReadMemory(parser.get(), xml.constData(), int(xml.size()), nullptr, "utf8", options));
    if (declares) {
        qCWarning(lcCatalogue, "singer image list of %lld bytes refused: it declares a document type of its own",
                  qlonglong(xml.size()));
        return;
    }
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
