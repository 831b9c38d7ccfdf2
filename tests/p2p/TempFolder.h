#pragma once

#include <cstdio>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <system_error>

// A folder of its own under the temporary folder, with a name no other run can take, removed with
// what it holds when the object goes: a test's files then never meet another run's, and none is
// left behind.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "p2p-test-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
        else
            std::perror("TempFolder: mkdtemp");
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
