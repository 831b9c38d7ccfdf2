#include "SongRoutes.h"

#include "ByteRangeAnswer.h"

#include "DemoCatalogue.h"
#include "DemoRouter.h"

namespace {

constexpr const char* kExtension = ".mp3";

// The hash in "/songs/<hash>.mp3", or an empty text for any other path.
std::string hashOf(const std::string& path)
{
    const std::string prefix = DemoCatalogue::kSongsPath;
    const std::string extension = kExtension;
    if (path.size() <= prefix.size() + extension.size()
        || path.compare(path.size() - extension.size(), extension.size(), extension) != 0)
        return {};
    return path.substr(prefix.size(), path.size() - prefix.size() - extension.size());
}

} // namespace

void SongRoutes::install(DemoRouter& router, const DemoCatalogue& catalogue)
{
    router.handlePrefix(DemoCatalogue::kSongsPath, [&catalogue](const httplib::Request& req, httplib::Response& res) {
        const std::string hash = hashOf(req.path);
        const DemoSong* song = hash.empty() ? nullptr : catalogue.songByHash(hash);
        if (!song) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        const std::shared_ptr<const std::string> bytes = song->file ? song->file->bytes() : nullptr;
        if (!bytes) {
            // Never a file other than the one the song's hash names (KeptSongs says why).
            res.status = 503;
            res.set_content("the song's file cannot be had\n", "text/plain");
            return;
        }
        // The status stays unset: the server answers 206 and cuts the asked range itself.
        res.set_header("Accept-Ranges", "bytes");
        if (!ByteRangeAnswer::fit(req, res, bytes->size()))
            return;
        res.set_content_provider(bytes->size(), "audio/mpeg",
                                 [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                                     return sink.write(bytes->data() + offset, length);
                                 });
    });
}
