#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The demo service's own files: lines of fields separated by tabs, each file written whole or not
// at all, so that what it keeps survives a restart of the service and a stop in the middle of a
// write.
class DemoFile {
public:
    // The field with "%", tabs and line breaks percent-escaped (DemoForm::unescape reads it back).
    static std::string escape(const std::string& field);
    // The tab-separated fields of a line, still escaped.
    static std::vector<std::string> fields(const std::string& line);
    // The whole file at path; empty when it cannot be read.
    static std::string read(const std::string& path);
    // The whole of a file opened earlier, from its start; empty when it cannot be read.
    static std::string read(std::ifstream& in);
    // Writes text to a file beside path and puts it in path's place once it is whole, making
    // path's folder when missing; false when it could not (nothing is then left beside path).
    static bool writeWhole(const std::string& path, const std::string& text);
};
