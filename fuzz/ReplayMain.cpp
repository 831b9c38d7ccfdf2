// The main of a fuzz target in the normal build, where there is no fuzzer: every input named on
// the command line (a file, or a folder whose files are each one input) goes through the target
// once, so the seeds keep the target compiling and its checks holding. An input that breaks a
// check aborts, as under the fuzzer; a name that cannot be read, or no input at all, fails.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool collect(const std::filesystem::path& name, std::vector<std::filesystem::path>& inputs)
{
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(name, error))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
        return !error;
    }
    if (std::filesystem::is_regular_file(name, error)) {
        inputs.push_back(name);
        return true;
    }
    return false;
}

bool replay(const std::filesystem::path& input)
{
    std::ifstream file(input, std::ios::binary);
    if (!file)
        return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A buffer of the input's exact size, so that a read past its end is caught as under the fuzzer.
    const std::unique_ptr<uint8_t[]> data(new uint8_t[std::max<size_t>(bytes.size(), 1)]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!collect(argv[i], inputs)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 2;
    }
    for (const auto& input : inputs) {
        if (!replay(input)) {
            std::fprintf(stderr, "cannot read %s\n", input.c_str());
            return 2;
        }
    }
    std::fprintf(stderr, "%zu inputs replayed\n", inputs.size());
    return 0;
}
