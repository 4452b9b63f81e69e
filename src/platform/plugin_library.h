#pragma once

#include <stdexcept>
#include <string>

namespace nb {

// A sibling library that could not be loaded.
class EDLLLoadError : public std::runtime_error {
public:
    explicit EDLLLoadError(std::string reason = {})
        : std::runtime_error("Unable to Load DLL")
        , m_reason(std::move(reason))
    {
    }
    // The loader's own explanation, for diagnostics; never shown to users.
    const std::string& reason() const { return m_reason; }

private:
    std::string m_reason;
};

// A shared library loaded for as long as this object lives. Only a full
// path is accepted, so no search path can substitute another file.
class PluginLibrary {
public:
    // Raises EDLLLoadError for a name without '/' and for a file the
    // loader refuses.
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(PluginLibrary&& other) noexcept;
    PluginLibrary& operator=(PluginLibrary&& other) noexcept;
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The exported symbol's address, or nullptr when there is none.
    void* resolve(const std::string& symbol) const;

private:
    void* m_handle = nullptr;
};

} // namespace nb
