// The libxml2 functions the application calls, each a forwarder to the function of that name in
// libxml2, which is loaded by the first call: only the singer picture lists are read with it, and
// linked it was loaded and relocated (with the compression library it links) before every first
// paint. This file is compiled on its own with hidden visibility, as the other forwarders are: a
// program that links libxml2 itself keeps its own calls on libxml2's functions. A new libxml2
// function in the application's code needs its forwarder here.
#include "platform/LazyLibraries.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

void* xmlFunction(const char* name)
{
    static LazyLibraries& libxml2 = *new LazyLibraries("libxml2", {"libxml2.so.2"});
    return libxml2.function(name);
}

// xmlFree is not a function but libxml2's variable that holds its deallocator (the one the
// library's own allocations were made with); its value is read once the library is loaded.
void freeWithTheLibrarysDeallocator(void* memory)
{
    static const xmlFreeFunc deallocator = *static_cast<xmlFreeFunc*>(xmlFunction("xmlFree"));
    deallocator(memory);
}

} // namespace

#define MUBIX_XML_FORWARD(name, ...) MUBIX_LAZY_FORWARD(xmlFunction, name, __VA_ARGS__)

xmlFreeFunc xmlFree = freeWithTheLibrarysDeallocator;

xmlDocPtr xmlReadMemory(const char* buffer, int size, const char* URL, const char* encoding, int options)
{
    MUBIX_XML_FORWARD(xmlReadMemory, buffer, size, URL, encoding, options);
}

void xmlFreeDoc(xmlDocPtr cur) { MUBIX_XML_FORWARD(xmlFreeDoc, cur); }

xmlNodePtr xmlDocGetRootElement(const xmlDoc* doc) { MUBIX_XML_FORWARD(xmlDocGetRootElement, doc); }

xmlChar* xmlNodeGetContent(const xmlNode* cur) { MUBIX_XML_FORWARD(xmlNodeGetContent, cur); }

int xmlStrcmp(const xmlChar* str1, const xmlChar* str2) { MUBIX_XML_FORWARD(xmlStrcmp, str1, str2); }
