// Lookups of the server configuration and the settled region check, the two questions that
// almost every request asks before it goes out; and the parse of a document whose text comes in
// many pieces.
#include "platform/AppHome.h"
#include "settings/CDNXMLParser.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/MXConfigure.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A document of about the size the service publishes: some sixty keys with attributes.
QByteArray document()
{
    QByteArray doc = "<config><status>1</status><configversion>7</configversion>";
    for (int i = 0; i < 60; ++i) {
        const QByteArray n = QByteArray::number(i);
        doc += "<key" + n + " cdn=\"http://cdn.example/" + n + "\" src=\"http://src.example/" + n + "\">"
            + "http://service.example/path/" + n + ".php</key" + n + ">";
    }
    return doc + "</config>";
}

struct Home {
    QTemporaryDir dir;
    Home()
    {
        platform::AppHome::setOverride(dir.path());
        platform::AppHome::ensureBaseFolders();
        QFile file(ConfigProtocol::GetCDNConfigPath());
        if (file.open(QIODevice::WriteOnly))
            file.write(document());
        file.close();
        CdnProtocol::reset();
        CdnProtocol::cndprotocol()->LoclCDNConfigVer();
    }
    ~Home() { platform::AppHome::setOverride(QString()); }
};

void BM_getValueForKey(benchmark::State& state)
{
    Home home;
    const auto config = CdnProtocol::cndprotocol();
    const QString key = QStringLiteral("key42");
    for (auto _ : state)
        benchmark::DoNotOptimize(config->getValueForKey(key));
}
BENCHMARK(BM_getValueForKey);

void BM_getcdnUrlForKey(benchmark::State& state)
{
    Home home;
    const auto config = CdnProtocol::cndprotocol();
    const QString key = QStringLiteral("key42");
    for (auto _ : state)
        benchmark::DoNotOptimize(config->getcdnUrlForKey(key));
}
BENCHMARK(BM_getcdnUrlForKey);

// One entry whose text comes in as many pieces as the argument ("x<!---->" each, the probe's
// "comments" document at 120,000): the time a piece should stay flat as the pieces grow.
void BM_ParseTextInPieces(benchmark::State& state)
{
    const QByteArray doc = "<config><status>1</status><commented>" + QByteArray("x<!---->").repeated(state.range(0))
        + "</commented></config>";
    for (auto _ : state)
        benchmark::DoNotOptimize(CDNXMLParser::initWithData(doc));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseTextInPieces)->Arg(15000)->Arg(120000)->Unit(benchmark::kMillisecond);

void BM_CanUseNetSettled(benchmark::State& state)
{
    const auto rule = MXConfigure::ShareConfigure();
    rule->setChinaUserFlag(MXConfigure::Inside);
    for (auto _ : state)
        benchmark::DoNotOptimize(rule->CanUseNet());
}
BENCHMARK(BM_CanUseNetSettled)->ThreadRange(1, 4);

} // namespace

BENCHMARK_MAIN();
