/*
 * Checks the demo configuration, ranged video downloads and the splash replies. The first test
 * fills a catalogue, moves it into a service running on its own thread and asks over HTTP; the
 * second calls ConfigRoutes directly and needs no server.
 */
#include "ConfigRoutes.h"
#include "DemoCatalogue.h"
#include "DemoService.h"
#include "foundation/JsonCount.h"
#include "foundation/JsonReply.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <thread>

// The configuration names the demo command server, and the demo videos answer ranges.
TEST(DemoPeersAndVideos, ConfigurationNamesTheCommandServerAndVideosAnswerRanges)
{
    DemoCatalogue catalogue = DemoCatalogue::standard();
    EXPECT_EQ(ConfigRoutes::document(catalogue).find("p2pserver"), std::string::npos);
    catalogue.setP2PServerList(";18:127.0.0.1:4321");
    EXPECT_NE(ConfigRoutes::document(catalogue).find("<p2pserver>;18:127.0.0.1:4321</p2pserver>"), std::string::npos);

    // The process id keeps test runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("demo-videos-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string bytes(5000, '\0');
    // Neighbouring bytes differ, so a range that starts one byte off is noticed: byte 100 is 1300
    // mod 256 = 20, byte 101 is 33.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 13);
    std::ofstream(dir / "clip.mp4", std::ios::binary) << bytes;
    ASSERT_TRUE(catalogue.loadVideos(dir.string()));
    // Gone before the first request, so the service must answer from what loadVideos has read.
    std::filesystem::remove_all(dir);

    // The catalogue is moved from here on; read it through the service.
    DemoService service(std::move(catalogue));
    // Port 0 lets the system pick a free one.
    ASSERT_GT(service.bind(0), 0);
    std::thread runner([&] { service.router().run(); });
    httplib::Client client(service.catalogue().baseUrl());
    auto res = client.Get("/videos/clip.mp4", {{"Range", "bytes=100-199"}});
    // The runner thread may not be serving yet, so a request without a reply is tried again, up to
    // 100 times.
    for (int i = 0; i < 100 && !res; ++i) {
        std::this_thread::yield();
        res = client.Get("/videos/clip.mp4", {{"Range", "bytes=100-199"}});
    }
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 206);
    // Both ends of a range count: 100-199 is 100 bytes.
    EXPECT_EQ(res->body, bytes.substr(100, 100));
    EXPECT_EQ(client.Get("/videos/none.mp4")->status, 404);
    // Must come before the join, which waits for run to return.
    service.router().stop();
    runner.join();
}

// Only a splash mode offers the launch splash: its plain reply names a picture of the demo host
// for every day, and a grown one is of the bytes asked for, refused by the application's reader.
TEST(DemoSplash, AModeOffersTheSplashPlainOrGrownByNestedArrays)
{
    DemoCatalogue catalogue = DemoCatalogue::standard();
    EXPECT_EQ(ConfigRoutes::document(catalogue).find("<splash>"), std::string::npos);
    catalogue.setSplashMode("plain");
    EXPECT_NE(ConfigRoutes::document(catalogue).find("<splashid>1</splashid>"), std::string::npos);

    const auto plain = ConfigRoutes::splashReply(catalogue, "plain");
    ASSERT_TRUE(plain);
    const auto read = JsonReply::readObject(QByteArray::fromStdString(*plain), JsonReply::kSmall, "splash reply");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value("splashid").toInt(), ConfigRoutes::kSplashId);
    EXPECT_EQ(read->value("imgurl").toString().toStdString(), catalogue.url("/demo-img/splash.bmp"));

    const auto grown = ConfigRoutes::splashReply(catalogue, "nested-8388608");
    ASSERT_TRUE(grown);
    // The number in the mode is the exact length of the reply.
    EXPECT_EQ(grown->size(), 8388608u);
    const QByteArray bytes = QByteArray::fromStdString(*grown);
    EXPECT_GT(JsonCount::of(bytes, 1 << 30, 1 << 30).values, 3300000);
    EXPECT_FALSE(JsonReply::readObject(bytes, JsonReply::kPage, "splash reply"));
    // No number, no valid number and an unknown kind each give no reply.
    for (const std::string mode : {"nested-", "nested-x", "arrays-100"})
        EXPECT_FALSE(ConfigRoutes::splashReply(catalogue, mode)) << mode;
}
