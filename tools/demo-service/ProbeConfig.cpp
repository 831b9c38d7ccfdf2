/*
 * Builds oversized or unusual XML documents out of a given one by plain text search and insertion,
 * without parsing it. Additions to the content go just before the root's end tag through
 * beforeRootEnd, while changes to the root or its elements start from the position rootAt finds.
 * Where the text they search for first is absent, the functions give the document back unchanged.
 * forMode maps a mode's name to one of these functions with fixed sizes; grown is called directly.
 */
#include "ProbeConfig.h"

#include <cctype>

namespace {

// The text of a grown entry: an address of about the length of the service's own.
const std::string kEntryText = "http://127.0.0.1/grown/" + std::string(24, 'x');

// document with text put just before its root's end tag.
std::string beforeRootEnd(const std::string& document, const std::string& text)
{
    // The root closes last, so the last "</" in the text begins its end tag.
    const std::size_t rootEnd = document.rfind("</");
    if (rootEnd == std::string::npos)
        return document;
    return document.substr(0, rootEnd) + text + document.substr(rootEnd);
}

// Where the root element's "<" stands: past the declaration, comments and document type.
std::size_t rootAt(const std::string& document)
{
    std::size_t root = document.find('<');
    // A "<" followed by "?" or "!" opens a declaration, comment or document type, so the search
    // moves on to the next "<".
    while (root != std::string::npos && root + 1 < document.size()
           && (document[root + 1] == '?' || document[root + 1] == '!'))
        root = document.find('<', root + 1);
    return root;
}

} // namespace

std::string ProbeConfig::grown(const std::string& document, std::size_t bytes)
{
    // Without an end tag there is nowhere to insert, and the subtraction below needs a document
    // smaller than bytes.
    if (document.size() >= bytes || document.rfind("</") == std::string::npos)
        return document;
    const std::size_t room = bytes - document.size();
    std::string entries;
    entries.reserve(room);
    // Numbered names keep the entries' keys distinct. With room for 200 bytes, grown0 to grown2
    // take 65 bytes each, 195 in all; a fourth does not fit, and the 5 bytes left become spaces.
    for (std::size_t i = 0;; ++i) {
        const std::string name = "grown" + std::to_string(i);
        const std::string entry = "<" + name + ">" + kEntryText + "</" + name + ">\n";
        // entries never grows past room, so this subtraction and the one after the loop cannot
        // wrap.
        if (room - entries.size() < entry.size())
            break;
        entries += entry;
    }
    entries.append(room - entries.size(), ' '); // spaces between elements mean nothing to a reader
    return beforeRootEnd(document, entries);
}

std::string ProbeConfig::withEntity(const std::string& document, std::size_t length, std::size_t references)
{
    // The document type goes before the root: after the XML declaration when there is one.
    const std::size_t declarationEnd = document.rfind("<?xml", 0) == 0 ? document.find("?>") : std::string::npos;
    // Position 0 when there is no declaration, otherwise just past its "?>", as an XML declaration
    // must stay at the very start.
    const std::size_t at = declarationEnd == std::string::npos ? 0 : declarationEnd + 2;
    const std::size_t root = document.find('<', at);
    if (root == std::string::npos)
        return document;
    // The document type has to carry the root element's name, which ends at the first blank, slash
    // or closing bracket.
    const std::size_t nameEnd = document.find_first_of(" \t\r\n/>", root + 1);
    const std::string rootName = document.substr(root + 1, nameEnd - root - 1);
    const std::string type = "\n<!DOCTYPE " + rootName + " [<!ENTITY e \"" + std::string(length, 'x') + "\">]>\n";
    std::string text;
    text.reserve(references * 3);
    for (std::size_t i = 0; i < references; ++i)
        text += "&e;";
    const std::string typed = document.substr(0, at) + type + document.substr(at);
    return beforeRootEnd(typed, "<expanded>" + text + "</expanded>\n");
}

std::string ProbeConfig::withCommentedText(const std::string& document, std::size_t pieces)
{
    // Each piece is 8 characters: one letter and an empty comment, which splits the text from the
    // next letter.
    std::string text;
    text.reserve(pieces * 8);
    for (std::size_t i = 0; i < pieces; ++i)
        text += "x<!---->";
    return beforeRootEnd(document, "<commented>" + text + "</commented>\n");
}

std::string ProbeConfig::withEntryNamespaces(const std::string& document)
{
    const std::string declaration = " xmlns=\"http://127.0.0.1/entries\"";
    const std::size_t root = rootAt(document);
    if (root == std::string::npos)
        return document;
    std::string out = document.substr(0, root + 1);
    // Starting past the root's own "<" leaves the root without the added declaration. Each turn
    // copies the text from at through the next element name, then adds the declaration there,
    // ahead of any attributes or a self-closing slash.
    for (std::size_t at = root + 1;;) {
        const std::size_t tag = document.find('<', at);
        if (tag == std::string::npos || tag + 1 == document.size()) {
            out += document.substr(at);
            return out;
        }
        // End tags, comments and the like do not begin with a letter, so they are copied
        // unchanged. The cast is needed because isalpha is undefined for negative char values.
        const bool startTag = std::isalpha(static_cast<unsigned char>(document[tag + 1])) != 0;
        const std::size_t nameEnd = startTag ? document.find_first_of(" \t\r\n/>", tag + 1) : tag + 1;
        out += document.substr(at, nameEnd - at);
        if (startTag)
            out += declaration;
        at = nameEnd;
    }
}

std::string ProbeConfig::withNestedNamespaces(const std::string& document, std::size_t depth)
{
    // Each level takes 19 characters, 15 to open and 4 to close. All the opening tags come first,
    // so that the elements nest instead of standing side by side.
    std::string nested;
    nested.reserve(depth * 19);
    for (std::size_t i = 0; i < depth; ++i)
        nested += "<n xmlns:p='u'>";
    for (std::size_t i = 0; i < depth; ++i)
        nested += "</n>";
    return beforeRootEnd(document, nested + "\n");
}

std::string ProbeConfig::withAttributes(const std::string& document, std::size_t count, const std::string& name)
{
    const std::size_t root = rootAt(document);
    if (root == std::string::npos)
        return document;
    const std::size_t nameEnd = document.find_first_of(" \t\r\n/>", root + 1);
    std::string attributes;
    attributes.reserve(count * (name.size() + 10));
    // The running number keeps the added names apart, as XML forbids an attribute name twice in
    // one element.
    for (std::size_t i = 0; i < count; ++i)
        attributes += " " + name + std::to_string(i) + "=''";
    return document.substr(0, nameEnd) + attributes + document.substr(nameEnd);
}

std::optional<std::string> ProbeConfig::forMode(const std::string& document, const std::string& mode)
{
    if (mode.empty() || mode == "plain")
        return document;
    if (mode == "entities")
        return withEntity(document, 4000, 200000);
    if (mode == "comments")
        return withCommentedText(document, 120000);
    if (mode == "attributes")
        return withAttributes(document, 100000);
    if (mode == "entry-namespaces")
        return withEntryNamespaces(document);
    if (mode == "nested-namespaces")
        return withNestedNamespaces(document, 40000);
    // Nothing, rather than the plain document, lets the caller tell an unknown mode from "plain".
    return std::nullopt;
}
