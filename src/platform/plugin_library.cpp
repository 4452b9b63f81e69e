#include "platform/plugin_library.h"

#include <dlfcn.h>
#include <utility>

namespace nb {

PluginLibrary::PluginLibrary(const std::string& path)
{
    if (path.find('/') == std::string::npos)
        throw EDLLLoadError("'" + path + "' is not a full path");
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
