#pragma once

#include "ReportSink.h"
#include "support/FakeService.h"

#include <QString>

#include <memory>

// The statistics, monitor, log and lifecycle services on a fake service, answering as the demo
// service does: every report is taken by the sink.
inline void serveStatistics(FakeService& service, std::shared_ptr<ReportSink> sink)
{
    const auto take = [sink](const FakeService::Request& r) {
        const qsizetype mark = r.target.indexOf('?');
        const QByteArray query = mark < 0 ? QByteArray() : r.target.mid(mark + 1);
        return FakeService::Reply::text(QByteArray::fromStdString(
            sink->accept(r.method.toStdString(), r.path.toStdString(), query.toStdString(), r.body.toStdString())));
    };
    for (const std::string& path : ReportSink::paths())
        service.route("*", QString::fromStdString(path), take);
    for (const auto& entry : ReportSink::configuredPaths())
        service.route("*", QString::fromStdString(entry.second), take);
}

// Elements of a server configuration that name the report addresses on the fake service, and the
// sample values of the demo service.
inline QByteArray statisticsConfigEntries(const FakeService& service)
{
    QByteArray doc;
    for (const auto& [key, path] : ReportSink::configuredPaths())
        doc += "<" + QByteArray::fromStdString(key) + ">" + service.url(QString::fromStdString(path)).toUtf8() + "</"
            + QByteArray::fromStdString(key) + ">";
    for (const auto& [key, value] : ReportSink::configuredValues())
        doc += "<" + QByteArray::fromStdString(key) + ">" + QByteArray::fromStdString(value) + "</"
            + QByteArray::fromStdString(key) + ">";
    return doc;
}
