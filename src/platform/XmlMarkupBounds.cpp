#include "platform/XmlMarkupBounds.h"

#include <QVarLengthArray>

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

// What a start tag holds: its attributes ("=" outside quotes), the namespace declarations among
// them, and whether it ends its element itself ("/>").
struct Tag {
    qint64 attributes = 0;
    int declarations = 0;
    bool empty = false;
};

// Reads the start tag whose "<" stands before `at`, up to its ">" outside quotes or the next "<";
// returns where the walk goes on.
const char* readTag(const char* at, const char* end, Tag& tag)
{
    Quotes quotes;
    char previous = 0;
    for (; at < end && *at != '<'; ++at) {
        const char c = *at;
        if (quotes.take(c)) {
            previous = c;
            continue;
        }
        if (c == '>') {
            tag.empty = previous == '/';
            return at + 1;
        }
        if (c == '=')
            ++tag.attributes;
        else if (isBlank(c) && declaresNamespace(at + 1, end))
            ++tag.declarations;
        previous = c;
    }
    return at;
}

// The namespace declarations in scope: those of the open elements that declare any, innermost
// last, each ending with its element. No more than the bound are ever in scope, so it holds no
// more elements than that, however deep the document.
class Scopes {
public:
    int declarations() const { return m_declarations; }

    void open(int declarations)
    {
        ++m_depth;
        if (declarations == 0)
            return;
        m_declaring.append({m_depth, declarations});
        m_declarations += declarations;
    }

    // An end tag: a reader that reads on ends the innermost open element, whatever its name.
    void close()
    {
        if (m_depth == 0)
            return;
        if (!m_declaring.isEmpty() && m_declaring.last().depth == m_depth) {
            m_declarations -= m_declaring.last().declarations;
            m_declaring.removeLast();
        }
        --m_depth;
    }

private:
    struct Declaring {
        qint64 depth = 0;
        int declarations = 0;
    };
    QVarLengthArray<Declaring, 16> m_declaring;
    qint64 m_depth = 0;
    int m_declarations = 0;
};

struct Count {
    qint64 pairs = 0;
    Scopes scopes;
};

// Counts a start tag; why it passes a bound, or empty.
QString countTag(const Tag& tag, Count& count)
{
    if (tag.attributes > XmlMarkupBounds::kMaxAttributes)
        return kPrefix + QStringLiteral("an element of more than %1 attributes").arg(XmlMarkupBounds::kMaxAttributes);
    if (count.scopes.declarations() + tag.declarations > XmlMarkupBounds::kMaxNamespacesInScope)
        return kPrefix
            + QStringLiteral("an element with more than %1 namespace declarations in scope")
                  .arg(XmlMarkupBounds::kMaxNamespacesInScope);
    count.pairs += tag.attributes * (tag.attributes - 1) / 2;
    if (count.pairs > XmlMarkupBounds::kMaxAttributePairs)
        return kPrefix
            + QStringLiteral("more than %1 pairs of attributes to compare").arg(XmlMarkupBounds::kMaxAttributePairs);
    if (!tag.empty)
        count.scopes.open(tag.declarations);
    return {};
}

// Passes over a document type whose "<!DOCTYPE" stands before `at`, to its ">" outside its quoted
// literals or the next "<"; sets subset when it has an internal subset (a "[" before that). A
// reader parses the whole subset before it hands over the document type (Qt compares every
// attribute declaration with every earlier one), so the subset is looked for here, before any
// reader sees it.
const char* pastDocumentType(const char* at, const char* end, bool& subset)
{
    Quotes quotes;
    for (; at < end; ++at) {
        const char c = *at;
        if (quotes.take(c))
            continue;
        if (c == '[') {
            subset = true;
            return at;
        }
        if (c == '>')
            return at + 1;
        if (c == '<')
            return at;
    }
    return at;
}

bool startsWith(const char* at, const char* end, const char* text)
{
    const size_t length = std::strlen(text);
    return size_t(end - at) >= length && std::memcmp(at, text, length) == 0;
}

// Where the walk goes on after text that runs to the first `closing`: past it, or at the end.
const char* past(const char* at, const char* end, const char* closing)
{
    const QByteArrayView rest(at, end - at);
    const qsizetype found = rest.indexOf(QByteArrayView(closing));
    return found < 0 ? end : at + found + qsizetype(std::strlen(closing));
}

} // namespace

QString XmlMarkupBounds::refusal(QByteArrayView document)
{
    const char* at = document.data();
    const char* const end = at + document.size();
    Count count;
    while (at < end) {
        at = static_cast<const char*>(std::memchr(at, '<', size_t(end - at)));
        if (!at)
            break;
        ++at;
        // Comments, CDATA sections and processing instructions end where a reader ends them; what
        // they hold is no markup.
        if (startsWith(at, end, "!--")) {
            at = past(at + 3, end, "-->");
        } else if (startsWith(at, end, "![CDATA[")) {
            at = past(at, end, "]]>");
        } else if (startsWith(at, end, "?")) {
            at = past(at + 1, end, "?>");
        } else if (startsWith(at, end, "!DOCTYPE")) {
            bool subset = false;
            at = pastDocumentType(at, end, subset);
            if (subset)
                return kDeclarations;
        } else if (startsWith(at, end, "/")) {
            count.scopes.close();
        } else if (at < end && *at != '!') { // any other declaration carries no attributes
            Tag tag;
            at = readTag(at, end, tag);
            const QString why = countTag(tag, count);
            if (!why.isEmpty())
                return why;
        }
    }
    return {};
}

QString XmlMarkupBounds::declarationsRefusal() { return kDeclarations; }

bool XmlMarkupBounds::isRefusal(const QString& text) { return text == kDeclarations || text.startsWith(kPrefix); }

} // namespace platform
