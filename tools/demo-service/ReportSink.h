#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The statistics, monitor and log services of the demo host, for the demo service and the tests'
// fake service alike: every report is accepted and the last ones are kept, so that a test or a
// user can see what the client sent (the service lists them at kListPath as JSON). A user
// action upload is shown as its text: the frame's payload inflated and read as GB 18030.
class ReportSink {
public:
    struct Report {
        std::string method;
        std::string path;
        std::string query; // raw
        std::string body;  // raw
        std::string text;  // the lines of an action upload, UTF-8; empty for other reports
    };

    static constexpr std::size_t kKept = 200;
    static constexpr const char* kListPath = "/statistic/reports";
    static constexpr const char* kServerTime = "2024-01-01 08:00:00";

    // The fixed report paths of the service.
    static const std::vector<std::string>& paths();
    // Keys of the server configuration that name report addresses, with their paths, and the
    // sample values that let every demo client report.
    static const std::vector<std::pair<std::string, std::string>>& configuredPaths();
    static const std::vector<std::pair<std::string, std::string>>& configuredValues();

    // Keeps the report and returns the answer body ("ok", or the install time).
    std::string accept(const std::string& method, const std::string& path, const std::string& query,
                       const std::string& body);
    std::vector<Report> reports() const;
    std::vector<Report> reportsTo(const std::string& path) const;
    // The kept reports as a JSON array, oldest first.
    std::string listJson() const;
    void clear();

    // The text of an action upload frame (23-byte header, zlib payload in GB 18030); empty when
    // the body is not one.
    static std::string actionText(const std::string& body);

private:
    mutable std::mutex m_lock;
    std::deque<Report> m_reports;
};
