#pragma once

#include "support/FakeService.h"

#include <QFile>
#include <QString>

// Routes of the configuration, region and singer-name services on the fake service.
namespace ServiceRoutes {

inline const QString kConfigPath = QStringLiteral("/new/app/i/config.php");

// The configuration service: "cmd=600" announces version, "cmd=601" serves document.
inline void configuration(FakeService& service, int version, const QByteArray& document, int versionStatus = 1)
{
    service.route("GET", kConfigPath, [=](const FakeService::Request& r) {
        if (r.query.value("cmd") == QLatin1String("600"))
            return FakeService::Reply::json(
                QStringLiteral(R"({"status":%1,"configver":%2})").arg(versionStatus).arg(version).toUtf8());
        if (r.query.value("cmd") == QLatin1String("601"))
            return FakeService::Reply::text(document);
        return FakeService::Reply::text("", 404);
    });
}

inline int configRequests(const FakeService& service, const QString& cmd)
{
    int n = 0;
    for (const auto& r : service.requestsTo(kConfigPath))
        n += r.query.value("cmd") == cmd ? 1 : 0;
    return n;
}

// A valid document at version holding extra elements.
inline QByteArray document(int version, const QByteArray& extra = {})
{
    return "<config><status>1</status><configversion>" + QByteArray::number(version) + "</configversion>" + extra
        + "</config>";
}

// The region service at path answering json.
inline void region(FakeService& service, const QString& path, const QByteArray& json)
{
    service.route("GET", path, FakeService::Reply::json(json));
}

// The singer library answering body to "cmd=107".
inline void singers(FakeService& service, const QString& path, const QByteArray& body)
{
    service.route("GET", path, [=](const FakeService::Request& r) {
        return r.query.value("cmd") == QLatin1String("107") ? FakeService::Reply::text(body)
                                                            : FakeService::Reply::text("", 404);
    });
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ServiceRoutes
