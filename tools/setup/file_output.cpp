#include "setup/file_output.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace nb::setup {

void writeFileContents(const std::filesystem::path& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (file)
        file.close();
    if (!file)
        throw SetupError("cannot write " + path.string() + ": " + std::strerror(errno));
}

} // namespace nb::setup
