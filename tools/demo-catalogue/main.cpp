// The demo catalogue on its own: serves the catalogue routes on 127.0.0.1 at the given port
// (default 8091). The demo service adds the same routes to its own server.
#include "DemoCatalogue.h"
#include "DemoCatalogueRoutes.h"

#include <httplib.h>

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int port = argc > 1 ? std::atoi(argv[1]) : 8091;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    DemoCatalogue catalogue(base);
    httplib::Server server;
    DemoCatalogueRoutes::add(server, catalogue);
    std::printf("demo catalogue at %s\n", qPrintable(base));
    const auto entries = catalogue.configEntries();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        std::printf("  %s = %s\n", qPrintable(it.key()), qPrintable(it.value()));
    std::fflush(stdout);
    return server.listen("127.0.0.1", port) ? 0 : 1;
}
