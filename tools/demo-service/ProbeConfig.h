#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The configuration documents the demo service can serve in place of its own, so that a probe can
// watch how the application meets a runaway one. Each is the service's own document, with all its
// entries, changed in one way:
// - grown: to a given size by entries of about the size of its real ones (a key and an address),
//   so that a reader pays for every byte as for real entries;
// - "entities": a document type declaring one internal entity of `length` characters, referenced
//   `references` times in one element's text (the probe's: 4,000 and 200,000, some 600 KB that
//   expand to 800 million characters);
// - "comments": one element whose text is "x<!---->" `pieces` times (the probe's: 120,000, some
//   960 KB), text handed to a reader in as many pieces;
// - "attributes": the root element given `count` short attributes with empty values (the probe's:
//   100,000, some 890 KB), each of which a reader compares with every earlier one. The same
//   shape makes the probe's property lists, and with the name "xmlns:p" namespace declarations;
// - "entry-namespaces": every element inside the root declares the default namespace again, as a
//   feed does on each of its entries (a real document, whose declarations end with their element);
// - "nested-namespaces": `depth` elements nested in one another, each declaring a namespace (the
//   probe's: 40,000, some 760 KB), every one of them in scope at the innermost.
// The tests build theirs the same way, smaller.
class ProbeConfig {
public:
    // document grown to exactly bytes bytes before its root's end tag; a document of that size
    // or larger is given back as it is.
    static std::string grown(const std::string& document, std::size_t bytes);
    static std::string withEntity(const std::string& document, std::size_t length, std::size_t references);
    static std::string withCommentedText(const std::string& document, std::size_t pieces);
    // Attributes named name0, name1, ... put after the root element's name.
    static std::string withAttributes(const std::string& document, std::size_t count, const std::string& name = "a");
    static std::string withEntryNamespaces(const std::string& document);
    static std::string withNestedNamespaces(const std::string& document, std::size_t depth);

    // The document of a mode at the probe's sizes: "plain" (as it is), "entities", "comments",
    // "attributes", "entry-namespaces" or "nested-namespaces"; nothing for an unknown mode.
    static std::optional<std::string> forMode(const std::string& document, const std::string& mode);
    // The modes, for the service's usage line.
    static const char* modeNames()
    {
        return "plain, entities, comments, attributes, entry-namespaces, nested-namespaces";
    }
};
