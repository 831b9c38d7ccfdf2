/*
 * Serves catalogue videos by the name left after the path prefix, answering 404 for an unknown one
 * and otherwise streaming from the shared bytes in memory.
 */
#include "VideoRoutes.h"

#include "ByteRangeAnswer.h"
#include "DemoCatalogue.h"
#include "DemoRouter.h"

#include <httplib.h>

void VideoRoutes::install(DemoRouter& router, const DemoCatalogue& catalogue)
{
    // The catalogue is captured by reference, so it must outlive the router's handlers.
    router.handlePrefix(DemoCatalogue::kVideosPath, [&catalogue](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.path.substr(std::string(DemoCatalogue::kVideosPath).size());
        const std::shared_ptr<const std::string> video = catalogue.videoByName(name);
        if (!video) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        res.set_header("Accept-Ranges", "bytes");
        if (!ByteRangeAnswer::fit(req, res, video->size()))
            return;
        // Capturing the shared pointer keeps the bytes alive while the library calls this
        // provider, after the handler has returned.
        res.set_content_provider(video->size(), "video/mp4", [video](size_t offset, size_t length, httplib::DataSink& sink) {
            return sink.write(video->data() + offset, length);
        });
    });
}
