#pragma once

#include <string>

namespace communicate::detail {

// A file to upload as the "file" part of a multipart body.
struct THttpUploadFile {
    using Progress = bool (*)(void* context, const std::string& path, int position);

    std::string uploadPath;
    int position = 0;
    int length = -1; // -1: to the end of the file
    std::string contentType;
    Progress callback = nullptr;
    void* context = nullptr;
};

} // namespace communicate::detail
