// Runs one harness over every file of the directories named on the command
// line: its seeds and the inputs that once made it fail. Builds without
// libFuzzer (g++ included) check them this way in every test run.
//
//   replay_HARNESS DIRECTORY...
//
// A directory that does not exist holds nothing; finding no input at all is
// a failure, so that a misspelt path cannot pass unnoticed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsIn(const fs::path& directory)
{
    std::vector<fs::path> inputs;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file())
            inputs.push_back(it->path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::vector<std::uint8_t> contentOf(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const fs::path& input : inputsIn(argv[i])) {
            // Named first, so that the input that brings the process down is known.
            std::cerr << input.string() << std::endl;
            // An empty input comes without a buffer (a null pointer), which
            // every reader must take as well.
            const std::vector<std::uint8_t> bytes = contentOf(input);
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++replayed;
        }
    }
    std::cout << "replayed " << replayed << " inputs\n";
    return replayed > 0 ? 0 : 1;
}
