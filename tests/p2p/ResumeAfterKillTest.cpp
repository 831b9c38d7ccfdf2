// Reliability: the engine killed with SIGKILL in the middle of a download, then started again,
// goes on from the pieces it kept and ends with the file byte-identical. The download runs in a
// child process (this test program again, with the child's test selected), so the kill is real.
#include "EngineRig.h"

#include "p2p/common/CBlockRanges.h"
#include "p2p/common/StringUtil.h"
#include "p2p/mvproxy/MVSourceInfo.h"
#include "support/ChildTestRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using mubix_p2p::detail::MVSourceInfo;

const char* env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The pieces a download kept, as its journal (the side-file format) lists them.
int64_t keptBytes(const std::string& journal, std::vector<MVSourceInfo::Range>& ranges)
{
    int32_t size = 0;
    if (!MVSourceInfo(journal).Read(ranges, size))
        return 0;
    int64_t sum = 0;
    for (const auto& r : ranges)
        sum += r.second;
    return sum;
}

pid_t startChild(const std::string& out)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    setenv("MUBIX_RESUME_OUT", out.c_str(), 1);
    leaveTheShardToThisProcess();
    std::vector<std::string> args = {self, "--gtest_filter=ResumeAfterKillChild.*"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ);
    return pid;
}

} // namespace

// The child: downloads the file named by the environment into the output file, piece by piece,
// noting each written piece in the journal; it starts at the first byte the journal lacks.
TEST(ResumeAfterKillChild, DownloadsIntoTheKeptFile)
{
    const std::string out = env("MUBIX_RESUME_OUT");
    if (out.empty())
        GTEST_SKIP() << "run by ResumeAfterKill only";
    const int size = std::atoi(env("MUBIX_RESUME_SIZE"));
    const std::string journal = out + ".info";
    std::vector<MVSourceInfo::Range> kept;
    keptBytes(journal, kept);
    mubix_p2p::detail::CBlockRanges have;
    for (const auto& r : kept)
        have.AddRange(r.first, r.second);
    const int32_t from = static_cast<int32_t>(have.ValidLengthFrom(0));

    communicate::Network net;
    communicate::NetworkConfig config;
    config.port = testPortBase(900 + std::atoi(env("MUBIX_RESUME_RUN")));
    config.httpPort = config.port + 50;
    config.serverList = env("MUBIX_RESUME_SERVERS");
    net.SetConfig(config);
    net.Start();
    mubix_p2p::CFtpManager engine;
    engine.SetNetwork(&net);
    engine.Start();
    mubix_p2p::P2PFileParams params;
    std::memcpy(params.hashId, common::HexToBin(env("MUBIX_RESUME_HASH")).data(), 16);
    params.CloudURL = env("MUBIX_RESUME_URL");
    params.FileSize = size;
    ASSERT_TRUE(engine.AddDownloadFile(params));

    const int fd = open(out.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    WindowDownload download(engine, params.CloudURL, static_cast<size_t>(size));
    download.onPiece = [&](int32_t begin, int32_t length) {
        // The bytes first, then the note: the journal never names a piece that is not there.
        ASSERT_EQ(pwrite(fd, download.Bytes().data() + begin, static_cast<size_t>(length), begin), length);
        have.AddRange(begin, length);
        std::vector<MVSourceInfo::Range> ranges;
        have.GetRanges(ranges);
        MVSourceInfo info(journal + ".new");
        info.SetFileSize(size);
        ASSERT_TRUE(info.Write(ranges));
        std::filesystem::rename(journal + ".new", journal);
    };
    EXPECT_TRUE(download.Run(120, from));
    close(fd);
    engine.Stop();
    net.Stop();
}

TEST(ResumeAfterKill, TheEngineKilledMidwayResumesFromWhatItKeptAndEndsIdentical)
{
    EngineRig rig(60);
    auto bytes = patternBytes(8 * 1024 * 1024 + 999, 60);
    const auto params = rig.AddFile("kill", 60, bytes);
    const auto dir = std::filesystem::temp_directory_path() / ("resume-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "song.tmp").string();
    setenv("MUBIX_RESUME_SIZE", std::to_string(bytes->size()).c_str(), 1);
    setenv("MUBIX_RESUME_SERVERS", rig.p2p.serverList().c_str(), 1);
    setenv("MUBIX_RESUME_HASH", common::BinToHex(params.hashId, 16).c_str(), 1);
    setenv("MUBIX_RESUME_URL", params.CloudURL.c_str(), 1);

    setenv("MUBIX_RESUME_RUN", "1", 1);
    const pid_t first = startChild(out);
    ASSERT_GT(first, 0);
    std::vector<MVSourceInfo::Range> ranges;
    int64_t before = 0;
    for (int i = 0; i < 30000 && before < 2 * 1024 * 1024; ++i) {
        before = keptBytes(out + ".info", ranges);
        usleep(1000);
    }
    kill(first, SIGKILL);
    int status = 0;
    waitpid(first, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    before = keptBytes(out + ".info", ranges);
    ASSERT_GE(before, 2 * 1024 * 1024);
    ASSERT_LT(before, static_cast<int64_t>(bytes->size()));

    setenv("MUBIX_RESUME_RUN", "2", 1);
    const pid_t second = startChild(out);
    ASSERT_GT(second, 0);
    waitpid(second, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    unsetenv("MUBIX_RESUME_OUT");

    std::ifstream in(out, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got.size(), bytes->size());
    EXPECT_TRUE(got == *bytes);
    EXPECT_EQ(keptBytes(out + ".info", ranges), static_cast<int64_t>(bytes->size()));
    std::filesystem::remove_all(dir);
}
