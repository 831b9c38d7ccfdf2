/*
 * Answers the client's configuration, region and splash commands from what the catalogue holds at
 * the moment of the request. install ties each command to a handler, and the handlers only wrap
 * text built by the static functions, so those can be called without a server. The XML document is
 * put together from escaped elements, then passed through ProbeConfig, which may grow or alter it.
 * The splash entries in the document and the splash reply share one id and follow the same mode of
 * the catalogue.
 */
#include "ConfigRoutes.h"

#include "DemoCatalogue.h"
#include "DemoRouter.h"
#include "DemoText.h"
#include "ProbeConfig.h"
#include "RightsRoutes.h"
#include "ShareRoutes.h"
#include "StatisticRoutes.h"

namespace {

// Connection time-outs the client reads from the element "conntimeout", in milliseconds.
constexpr const char* kTimeOuts = "wificonntimeout=\"15000\" g2conntimeout=\"30000\"";

// Only the text is escaped here; name and attributes go in as they are, so attributes must come
// from attribute() or be fixed text.
std::string element(const std::string& name, const std::string& text, const std::string& attributes = {})
{
    std::string line = "  <" + name;
    if (!attributes.empty())
        line += " " + attributes;
    return line + ">" + DemoText::xml(text) + "</" + name + ">\n";
}

std::string attribute(const std::string& name, const std::string& value)
{
    return name + "=\"" + DemoText::xml(value) + "\"";
}

} // namespace

void ConfigRoutes::install(DemoRouter& router, const DemoCatalogue& catalogue)
{
    // The handler keeps a reference, so the catalogue must outlive the router. Commands 600 and
    // 601 share one path and are told apart by the command alone.
    router.handle(DemoCatalogue::kConfigPath, "600", [&catalogue](const httplib::Request&, httplib::Response& res) {
        res.set_content(versionReply(catalogue), "application/json");
    });
    router.handle(DemoCatalogue::kConfigPath, "601", [&catalogue](const httplib::Request&, httplib::Response& res) {
        res.set_content(document(catalogue), "text/xml; charset=utf-8");
    });
    router.handle(DemoCatalogue::kRegionPath, "508", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(regionReply(), "application/json");
    });
    router.handle(kSplashPath, "510", [&catalogue](const httplib::Request&, httplib::Response& res) {
        // The mode is read at each request, and the route exists even without one: a mode
        // splashReply doesn't know ends in 404.
        const std::optional<std::string> reply = splashReply(catalogue, catalogue.splashMode());
        if (reply)
            res.set_content(*reply, "application/json");
        else
            res.status = 404;
    });
}

std::optional<std::string> ConfigRoutes::splashReply(const DemoCatalogue& catalogue, const std::string& mode)
{
    const std::string plain = "{\"status\":1,\"splashid\":" + std::to_string(kSplashId)
        + ",\"startday\":20000101,\"endday\":29991231,\"imgurl\":\"" + catalogue.url("/demo-img/splash.bmp")
        + "\"}";
    if (mode == "plain")
        return plain;
    const std::string prefix = "nested-";
    // At least one and at most nine digits must follow the prefix, so stoul can neither throw nor
    // overflow: 999999999 still fits in 32 bits.
    if (mode.rfind(prefix, 0) != 0 || mode.size() == prefix.size() || mode.size() > prefix.size() + 9
        || mode.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
        return std::nullopt;
    const std::size_t bytes = std::stoul(mode.substr(prefix.size()));
    // The closing brace is cut off so that one more member can follow; the last line puts it back.
    std::string grown = plain.substr(0, plain.size() - 1) + ",\"pad\":[";
    // Two bytes stay reserved for the closing bracket and brace. With 120 bytes so far and 140
    // asked for, end is 138: arrays of 4, 5 and 5 bytes reach 134, four spaces fill up to 138, and
    // the ending makes 140. A size too small for this gives an empty array and a reply longer than
    // asked.
    const std::size_t end = bytes > grown.size() + 2 ? bytes - 2 : grown.size();
    // Each array holds an empty one: the reader builds a container of its own for every one.
    for (bool first = true; grown.size() + (first ? 4 : 5) <= end; first = false)
        grown += first ? "[[]]" : ",[[]]";
    grown.append(end - grown.size(), ' ');
    return grown + "]}";
}

std::string ConfigRoutes::versionReply(const DemoCatalogue& catalogue)
{
    return "{\"status\":1,\"configver\":" + std::to_string(catalogue.configVersion()) + "}";
}

// Every entry is an element without children under one root; "status" must read exactly "1". A
// probe's size (MUBIX_DEMO_CONFIG_BYTES) grows it by entries nobody asks for, and a probe's mode
// (MUBIX_DEMO_CONFIG) changes it as ProbeConfig says.
std::string ConfigRoutes::document(const DemoCatalogue& catalogue)
{
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n";
    doc += element("status", "1");
    doc += element("configversion", std::to_string(catalogue.configVersion()));
    for (const auto& service : DemoCatalogue::servicePaths()) {
        const std::string url = catalogue.url(service.path);
        std::string attributes;
        if (service.cdn)
            attributes = attribute("cdn", url);
        // The space is needed only when a cdn attribute already stands before this one.
        if (service.src)
            attributes += (attributes.empty() ? "" : " ") + attribute("src", url);
        doc += element(service.key, url, attributes);
    }
    if (!catalogue.p2pServerList().empty())
        doc += element("p2pserver", catalogue.p2pServerList());
    const std::string region = catalogue.url(DemoCatalogue::kRegionPath);
    doc += element("chinaip", region, attribute("backup", region));
    doc += std::string("  <conntimeout ") + kTimeOuts + "/>\n";
    doc += StatisticRoutes::configEntries(catalogue);
    doc += RightsRoutes::configEntries(catalogue);
    doc += ShareRoutes::configEntries(catalogue);
    if (!catalogue.splashMode().empty()) {
        doc += element("splash", catalogue.url(kSplashPath));
        doc += element("splashid", std::to_string(kSplashId));
    }
    // The root is closed before growing, so ProbeConfig gets a complete document; when forMode
    // yields nothing, the grown document goes out unchanged.
    const std::string grown = ProbeConfig::grown(doc + "</config>\n", catalogue.configBytes());
    return ProbeConfig::forMode(grown, catalogue.configMode()).value_or(grown);
}

std::string ConfigRoutes::regionReply() { return "{\"status\":1,\"flag\":\"1\"}"; }
