#include "platform/plugin_library.h"

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace nb {

namespace {

// Whether a 64-bit ELF file holds every byte its headers promise. The
// loader maps segments past the end of a cut-off file without a word, and
// the program dies of SIGBUS the first time it runs code from there.
// Anything that is not such a file is left to the loader to judge.
bool cutShort(int fd, off_t fileSize)
{
    Elf64_Ehdr header {};
    if (::pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)
        || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_phentsize != sizeof(Elf64_Phdr))
        return false;
    const auto size = static_cast<std::uint64_t>(fileSize);
    if (header.e_shoff + std::uint64_t{header.e_shnum} * header.e_shentsize > size)
        return true;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment {};
        if (::pread(fd, &segment, sizeof segment, static_cast<off_t>(header.e_phoff + i * sizeof segment))
            != static_cast<ssize_t>(sizeof segment))
            return true;
        if (segment.p_type == PT_LOAD && segment.p_offset + segment.p_filesz > size)
            return true;
    }
    return false;
}

// The loader would wait on a FIFO for a writer that never comes, read a
// device without end, and map a cut-off library.
void requireWholeRegularFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;  // the loader says why
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const bool whole = regular && !cutShort(fd, info.st_size);
    ::close(fd);
    if (!regular)
        throw EDLLLoadError(path + ": not a regular file");
    if (!whole)
        throw EDLLLoadError(path + ": the file is cut short");
}

} // namespace

PluginLibrary::PluginLibrary(const std::string& path)
{
    if (path.find('/') == std::string::npos)
        throw EDLLLoadError("'" + path + "' is not a full path");
    requireWholeRegularFile(path);
    m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* error = ::dlerror();
        throw EDLLLoadError(error ? error : path);
    }
}

PluginLibrary::~PluginLibrary()
{
    if (m_handle)
        ::dlclose(m_handle);
}

PluginLibrary::PluginLibrary(PluginLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
{
}

PluginLibrary& PluginLibrary::operator=(PluginLibrary&& other) noexcept
{
    if (this != &other) {
        if (m_handle)
            ::dlclose(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

void* PluginLibrary::resolve(const std::string& symbol) const
{
    if (!m_handle)
        return nullptr;
    return ::dlsym(m_handle, symbol.c_str());
}

} // namespace nb
