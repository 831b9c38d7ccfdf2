#pragma once

#include "catalogue/TestPicture.h"
#include "foundation/fileengine.h"
#include "settings/HttpSharedQueue.h"
#include "support/FakeService.h"
#include "support/ProcessEvents.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

// A fresh home with its folders and a loopback service.
class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override { fileengine::InitPath(); }
    void TearDown() override { HttpSharedQueue::shutdown(); }

    // A reply of the fake service.
    static FakeService::Reply reply(int status, const QByteArray& body, const QByteArray& type, int delayMs = 0)
    {
        FakeService::Reply r;
        r.status = status;
        r.body = body;
        r.contentType = type;
        r.delayMs = delayMs;
        return r;
    }

    // Where a picture of that address is cached.
    QString cacheFile(const QString& address) const
    {
        return fileengine::imagePath() + u'/' + QString(address).remove(u'/').toLower();
    }

    TempHome home;
    FakeService service;
};
