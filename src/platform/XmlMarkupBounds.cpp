#include "platform/XmlMarkupBounds.h"

#include <cstring>

namespace platform {

namespace {

const QLatin1String kPrefix("markup past a reader's bound: ");
const QString kDeclarations = QStringLiteral("a document type with declarations of its own is not read");

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether a namespace declaration's name ("xmlns", "xmlns:p") starts at `at`.
bool declaresNamespace(const char* at, const char* end)
{
    constexpr qsizetype kLength = 5;
    if (end - at < kLength + 1 || std::memcmp(at, "xmlns", kLength) != 0)
        return false;
    const char next = at[kLength];
    return next == ':' || next == '=' || isBlank(next);
}

// Follows the quoted values of a tag and the literals of a document type.
struct Quotes {
    char open = 0;

    // Whether c is a quote or stands inside quotes.
    bool take(char c)
    {
        if (open) {
            if (c == open)
                open = 0;
            return true;
        }
        if (c == '"' || c == '\'') {
            open = c;
            return true;
        }
        return false;
    }
};

struct Count {
    qint64 pairs = 0;
    int namespaces = 0;
};

// Counts the start tag whose "<" stands before `at`, up to its ">" outside quotes or the next
// "<"; returns where the walk goes on, or nullptr with why when a bound is passed.
const char* countTag(const char* at, const char* end, Count& count, QString& why)
{
    qint64 attributes = 0;
    Quotes quotes;
    for (; at < end && *at != '<'; ++at) {
        const char c = *at;
        if (quotes.take(c))
            continue;
        if (c == '>') {
            ++at;
            break;
        }
        if (c == '=') {
            if (++attributes > XmlMarkupBounds::kMaxAttributes) {
                why = kPrefix
                    + QStringLiteral("an element of more than %1 attributes").arg(XmlMarkupBounds::kMaxAttributes);
                return nullptr;
            }
        } else if (isBlank(c) && declaresNamespace(at + 1, end)) {
            if (++count.namespaces > XmlMarkupBounds::kMaxNamespaceDeclarations) {
                why = kPrefix
                    + QStringLiteral("more than %1 namespace declarations")
                          .arg(XmlMarkupBounds::kMaxNamespaceDeclarations);
                return nullptr;
            }
        }
    }
    count.pairs += attributes * (attributes - 1) / 2;
    if (count.pairs > XmlMarkupBounds::kMaxAttributePairs) {
        why = kPrefix
            + QStringLiteral("more than %1 pairs of attributes to compare").arg(XmlMarkupBounds::kMaxAttributePairs);
        return nullptr;
    }
    return at;
}

// Whether the document type whose "<!DOCTYPE" stands before `at` has an internal subset: a "["
// outside its quoted literals before its ">". A reader parses the whole subset before it hands
// over the document type (Qt compares every attribute declaration with every earlier one), so
// the subset is looked for here, before any reader sees it.
bool hasInternalSubset(const char* at, const char* end)
{
    Quotes quotes;
    for (; at < end; ++at) {
        const char c = *at;
        if (quotes.take(c))
            continue;
        if (c == '[')
            return true;
        if (c == '>' || c == '<')
            return false;
    }
    return false;
}

bool startsWith(const char* at, const char* end, const char* text)
{
    const size_t length = std::strlen(text);
    return size_t(end - at) >= length && std::memcmp(at, text, length) == 0;
}

} // namespace

QString XmlMarkupBounds::refusal(QByteArrayView document)
{
    const char* at = document.data();
    const char* const end = at + document.size();
    Count count;
    QString why;
    while (at < end) {
        at = static_cast<const char*>(std::memchr(at, '<', size_t(end - at)));
        if (!at)
            break;
        ++at;
        if (startsWith(at, end, "!DOCTYPE") && hasInternalSubset(at, end))
            return kDeclarations;
        // End tags, declarations, comments, CDATA sections and processing instructions carry no
        // attributes: the walk goes on at the next "<" after their first character.
        if (at == end || *at == '/' || *at == '!' || *at == '?')
            continue;
        at = countTag(at, end, count, why);
        if (!at)
            return why;
    }
    return {};
}

QString XmlMarkupBounds::declarationsRefusal() { return kDeclarations; }

bool XmlMarkupBounds::isRefusal(const QString& text) { return text == kDeclarations || text.startsWith(kPrefix); }

} // namespace platform
