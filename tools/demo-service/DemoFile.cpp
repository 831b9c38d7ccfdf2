#include "DemoFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

std::string DemoFile::escape(const std::string& field)
{
    std::string out;
    for (const char c : field) {
        switch (c) {
        case '%': out += "%25"; break;
        case '\t': out += "%09"; break;
        case '\n': out += "%0A"; break;
        case '\r': out += "%0D"; break;
        default: out += c;
        }
    }
    return out;
}

std::vector<std::string> DemoFile::fields(const std::string& line)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, '\t'))
        parts.push_back(part);
    return parts;
}

std::string DemoFile::read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return read(in);
}

std::string DemoFile::read(std::ifstream& in)
{
    // One read of the size the file has: a character at a time took most of a start for the
    // demo videos.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : 0;
    std::string bytes(std::size_t(std::max<std::streamoff>(size, 0)), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), std::streamsize(bytes.size())))
        return {};
    return bytes;
}

bool DemoFile::writeWhole(const std::string& path, const std::string& text)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // A name of this process's own: two services sharing a folder never write into one file.
    const std::string temp = path + ".new." + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temp, error);
            return false;
        }
    }
    std::filesystem::rename(temp, path, error);
    if (!error)
        return true;
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return false;
}
