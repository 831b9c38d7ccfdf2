// Lookups of the server configuration and the settled region check, the two questions that
// almost every request asks before it goes out; the parse of a document whose text comes in
// many pieces, and the reader's cost of namespace declarations in scope.
#include "BenchRun.h"

#include "platform/AppHome.h"
#include "settings/CDNXMLParser.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/MXConfigure.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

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

// The configuration's answers for key42, as the document above has them; the benchmark fails
// when the document was not read.
bool answersKey42(const CdnProtocol& config)
{
    const QString key = QStringLiteral("key42");
    return config.getValueForKey(key) == QLatin1String("http://service.example/path/42.php")
        && config.getcdnUrlForKey(key) == QLatin1String("http://cdn.example/42");
}

void BM_getValueForKey(benchmark::State& state)
{
    Home home;
    const auto config = CdnProtocol::cndprotocol();
    if (!answersKey42(*config)) {
        state.SkipWithError("the configuration document was not read");
        return;
    }
    const QString key = QStringLiteral("key42");
    for (auto _ : state)
        benchmark::DoNotOptimize(config->getValueForKey(key));
}
BENCHMARK(BM_getValueForKey);

void BM_getcdnUrlForKey(benchmark::State& state)
{
    Home home;
    const auto config = CdnProtocol::cndprotocol();
    if (!answersKey42(*config)) {
        state.SkipWithError("the configuration document was not read");
        return;
    }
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
    for (auto _ : state) {
        const std::optional<CDNXMLParser> parsed = CDNXMLParser::initWithData(doc);
        if (!parsed) {
            state.SkipWithError("the document was refused");
            break;
        }
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseTextInPieces)->Arg(15000)->Arg(120000)->Unit(benchmark::kMillisecond);

// Qt's reader over some 4 MB of elements nested as deep as the argument, each declaring a
// namespace and named by the root's (0: no declarations, the anchor), with as many elements in
// all: its work on an element grows with the declarations in scope there. The markup bound lets
// 64 be in scope; the time should stay within some tenths of the anchor's there.
void BM_ReaderOverNamespacesInScope(benchmark::State& state)
{
    constexpr int kElements = 256000;
    const int depth = int(qMax<int64_t>(state.range(0), 1));
    const QByteArray declaration = state.range(0) > 0 ? " xmlns:p='v'" : " q:b='v'";
    const QByteArray block = ("<q:e" + declaration + " q:a='1'>").repeated(depth) + QByteArray("</q:e>").repeated(depth);
    const QByteArray doc = "<q:r xmlns:q='u'>" + block.repeated(kElements / depth) + "</q:r>";
    for (auto _ : state) {
        QXmlStreamReader xml(doc);
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError()) {
            state.SkipWithError(qPrintable(xml.errorString()));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_ReaderOverNamespacesInScope)->Arg(0)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_CanUseNetSettled(benchmark::State& state)
{
    const auto rule = MXConfigure::ShareConfigure();
    rule->setChinaUserFlag(MXConfigure::Inside);
    for (auto _ : state)
        benchmark::DoNotOptimize(rule->CanUseNet());
}
BENCHMARK(BM_CanUseNetSettled)->ThreadRange(1, 4);

} // namespace

MUBIX_BENCHMARK_MAIN();
