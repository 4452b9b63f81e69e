// The host program: loads NoteBatch.so from its own folder and opens the
// cashing window through the module's one export.
#include "platform/host_dir.h"
#include "platform/plugin_library.h"

#include <cstdint>
#include <cstdio>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main()
{
    const std::string path = nb::HostDir() + "NoteBatch.so";
    try {
        nb::PluginLibrary module(path);
        using ShowFormFunction = std::int32_t (*)();
        auto* showForm = reinterpret_cast<ShowFormFunction>(module.resolve("ShowForm"));
        if (!showForm) {
            std::fprintf(stderr, "notebatch: %s does not export ShowForm\n", path.c_str());
            return 1;
        }
        showForm();
#if defined(__SANITIZE_ADDRESS__)
        // Blocks the module's libraries keep are reachable only while they
        // are loaded: look for leaks before the unload makes them look lost.
        __lsan_do_leak_check();
#endif
    } catch (const nb::EDLLLoadError& e) {
        std::fprintf(stderr, "notebatch: cannot load %s: %s\n", path.c_str(), e.reason().c_str());
        return 1;
    }
    return 0;
}
