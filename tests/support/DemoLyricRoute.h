#pragma once

#include "support/FakeService.h"

#include "DemoLyrics.h"

#include <map>

// The demo service's lyric service on a fake service: the same answers, by the same code. For
// test executables that link the demo service's routes.
inline void routeDemoLyrics(FakeService& service, const DemoCatalogue& catalogue)
{
    service.route("GET", QString::fromLatin1(DemoLyrics::kPath), [&catalogue](const FakeService::Request& r) {
        std::map<std::string, std::string> query;
        for (auto it = r.query.begin(); it != r.query.end(); ++it)
            query.emplace(it.key().toStdString(), it.value().toStdString());
        const DemoLyrics::Answer answer = DemoLyrics::answer(catalogue, query);
        FakeService::Reply reply;
        reply.status = answer.status;
        reply.body = QByteArray(answer.body.data(), qsizetype(answer.body.size()));
        reply.contentType = QByteArray::fromStdString(answer.contentType);
        return reply;
    });
}
