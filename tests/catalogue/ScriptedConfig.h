#pragma once

#include "catalogue/CatalogueConfig.h"

#include <QMap>
#include <QString>

// A server configuration for the request builders, scripted per test: entries by key with
// value, "cdn" and "src". Host "http://svc" so that expected addresses read plainly.
struct ScriptedConfig {
    struct Entry {
        QString value, cdn, src;
    };

    ScriptedConfig()
    {
        CatalogueConfig::reset();
        CatalogueConfig::setServiceHost("http://svc");
        CatalogueConfig::setServerConfig({[] { return false; }, {}, {}, {}});
    }
    ~ScriptedConfig() { CatalogueConfig::reset(); }

    // With no call to load() the configuration is not ready.
    void load(const QMap<QString, Entry>& entries)
    {
        CatalogueConfig::setServerConfig({
            [] { return true; },
            [entries](const QString& k) { return entries.value(k).value; },
            [entries](const QString& k) { return entries.value(k).cdn; },
            [entries](const QString& k) { return entries.value(k).src; },
        });
    }
};
