/*
 * Asks for the library's class tree and unfolds one reply into several views of it: the top-level
 * nodes, a flat list of sub-classes, the names and a lookup by name. The views share the same
 * ClassItem objects, so a change made through one shows in the others.
 */
#include "catalogue/NetListClassProtocol.h"

namespace {

QString classesURL(bool cdn)
{
    return NetListProtocol::address(cdn, "musiclib", NetListProtocol::kLibraryPath, "?cmd=100");
}

} // namespace

QString NetListClassProtocol::requestURL(int, int) { return classesURL(true); }

QString NetListClassProtocol::requestURLWithoutCDN(int, int) { return classesURL(false); }

std::unique_ptr<NetListClassResponse> NetListClassProtocol::TokenData(const QByteArray& body)
{
    QJsonObject json;
    auto reply = ResponseInfo::begin<NetListClassResponse>(body, json);
    if (!reply)
        return nullptr;
    const QString all = QStringLiteral("全部");
    // Added before the loop so that it stays first; a status other than 1 leaves it out, though
    // the data is still read.
    if (reply->status == 1)
        reply->allClassItemNames.append(all);
    for (const QJsonValue& v : CatalogueJson::array(json, "data")) {
        const QJsonObject o = v.toObject();
        auto top = std::make_shared<ClassItem>();
        top->tagID = qint32(CatalogueJson::intValue(o, "tagid"));
        top->name = CatalogueJson::text(o, "tagname");
        reply->allClassItemNames.append(top->name);
        for (const QJsonValue& sv : CatalogueJson::array(o, "subtag")) {
            const QJsonObject so = sv.toObject();
            auto sub = std::make_shared<ClassItem>();
            sub->tagID = qint32(CatalogueJson::intValue(so, "tagid"));
            sub->name = CatalogueJson::text(so, "tagname");
            sub->classImageUrl = CatalogueJson::text(so, "imgurl");
            reply->allClassContent.append(sub);
            top->subClassItem.append(sub);
        }
        reply->classContent.append(top);
        // A class without a name is listed under the empty name.
        if (!top->subClassItem.isEmpty())
            reply->classItemsDict.insert(top->name, top->subClassItem);
    }
    // Done after the loop because insert replaces: a top-level class of the same name loses its
    // entry to the full list.
    if (!reply->allClassContent.isEmpty())
        reply->classItemsDict.insert(all, reply->allClassContent);
    return reply;
}
