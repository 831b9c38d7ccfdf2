// A video's cache side file as a restart finds it, beside a cache file of some length: the first
// byte says whether the side file's check is kept as given (else it is made right, so the ranges
// are read), the next two the cache file's length in 16-byte units, the rest is the side file.
// Its ranges lie inside the video, and a source that takes them over never holds bytes that the
// cache file lacks, nor calls a video complete that the file does not hold whole.
#include "FuzzCheck.h"

#include "p2p/common/Encrypt.h"
#include "p2p/mvproxy/MVSource.h"
#include "p2p/mvproxy/MVSourceInfo.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using mubix_p2p::detail::MVSource;
using mubix_p2p::detail::MVSourceInfo;

namespace {

std::string g_video; // the cache file; its side file is beside it

void writeSideFile(std::vector<unsigned char> image, bool keepCheck)
{
    if (!keepCheck && image.size() >= 4) {
        std::memcpy(image.data(), "\xCD\xCD\xAB\xAB", 4);
        const uint32_t check = common::Encrypt::CalcCRC32(image.data(), int(image.size()));
        for (int i = 0; i < 4; ++i)
            image[size_t(i)] = static_cast<unsigned char>(check >> (8 * i));
    }
    std::ofstream(g_video + ".info", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
}

void writeCacheFile(off_t length)
{
    std::ofstream(g_video, std::ios::binary | std::ios::trunc);
    FUZZ_CHECK(truncate(g_video.c_str(), length) == 0); // sparse: any length costs nothing
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/tmp/fuzz-mv-side-XXXXXX";
    FUZZ_CHECK(mkdtemp(folder) != nullptr);
    g_video = std::string(folder) + "/0123456789abcdef0123456789abcdef.mp4";
    std::atexit([] {
        unlink((g_video + ".info").c_str());
        unlink(g_video.c_str());
        rmdir(g_video.substr(0, g_video.rfind('/')).c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > 1 << 16)
        return 0;
    const off_t cacheLength = off_t(data[1] | data[2] << 8) * 16;
    writeSideFile(std::vector<unsigned char>(data + 3, data + size), data[0] & 1);
    writeCacheFile(cacheLength);

    std::vector<MVSourceInfo::Range> ranges;
    int32_t videoSize = -1;
    if (MVSourceInfo(g_video + ".info").Read(ranges, videoSize)) {
        FUZZ_CHECK(videoSize >= 1);
        for (const auto& [start, length] : ranges)
            FUZZ_CHECK(start >= 0 && length > 0 && start + length <= videoSize);
    }

    const std::string hash = "0123456789abcdef0123456789abcdef";
    {
        MVSource source(nullptr, "http://origin/v.mp4", hash, 0, "", hash, g_video, nullptr);
        FUZZ_CHECK(source.GetDownloadSize() <= cacheLength);
        for (int64_t at : {int64_t(0), int64_t(cacheLength), int64_t(videoSize)})
            FUZZ_CHECK(source.HeldLength(int(at), 1 << 30) <= std::max<int64_t>(0, cacheLength - at));
    }
    writeSideFile(std::vector<unsigned char>(data + 3, data + size), data[0] & 1); // a refused one is deleted
    MVSource source(nullptr, "http://origin/v.mp4", hash, 0, "", hash, g_video, nullptr);
    if (source.IsAlreadyComplete())
        FUZZ_CHECK(cacheLength >= source.GetSize() && source.GetSize() >= 1);
    return 0;
}
