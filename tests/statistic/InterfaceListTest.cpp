// The statistics interface list read straight from an address.
#include "StatisticFixture.h"

#include "platform/XmlMarkupBounds.h"
#include "statistic/XMLParser.h"

#include "ProbeConfig.h"

namespace {

class InterfaceListTest : public StatisticTest {};

TEST_F(InterfaceListTest, AListReadFromItsAddressGivesItsValues)
{
    service.route("GET", "/list.xml",
                  FakeService::Reply::text("<r><counter><netunhealth>25</netunhealth><a>x</a></counter></r>"));
    service.route("GET", "/missing.xml", FakeService::Reply::text("gone", 404));
    // A list with a document type line is read; one whose document type declares an entity is
    // not, before a reference to it is expanded.
    service.route("GET", "/typed.xml",
                  FakeService::Reply::text("<!DOCTYPE r SYSTEM \"r.dtd\"><r><counter><a>x</a></counter></r>"));
    service.route("GET", "/entity.xml",
                  FakeService::Reply::text("<!DOCTYPE r [<!ENTITY e \"25\">]><r><counter><a>&e;</a></counter></r>"));
    // A list whose root has as many attributes as a reader takes is read; one with one more is
    // not, before the reader compares them.
    const auto withAttributes = [](int count) {
        return QByteArray::fromStdString(
            ProbeConfig::withAttributes("<r><counter><a>x</a></counter></r>", std::size_t(count)));
    };
    service.route("GET", "/attributes.xml",
                  FakeService::Reply::text(withAttributes(platform::XmlMarkupBounds::kMaxAttributes)));
    service.route("GET", "/more-attributes.xml",
                  FakeService::Reply::text(withAttributes(platform::XmlMarkupBounds::kMaxAttributes + 1)));
    struct Case {
        const char* path;
        QMap<QString, QString> values;
    };
    const QList<Case> cases{
        {"/list.xml", {{"netunhealth", "25"}, {"a", "x"}}},
        {"/missing.xml", {}},
        {"/typed.xml", {{"a", "x"}}},
        {"/entity.xml", {}},
        {"/attributes.xml", {{"a", "x"}}},
        {"/more-attributes.xml", {}},
        {"/nothing-here.xml", {}},
    };
    for (const Case& c : cases) {
        const QString url = service.url(c.path);
        const XMLParser parser = offMain([url] { return XMLParser::initWithUrl(url); });
        EXPECT_EQ(parser.urlDict(), c.values) << c.path;
    }
    // An address where nothing listens.
    const XMLParser none = offMain([] { return XMLParser::initWithUrl("http://127.0.0.1:1/list.xml"); });
    EXPECT_TRUE(none.urlDict().isEmpty());
}

} // namespace
