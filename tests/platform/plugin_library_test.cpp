/*
 * Checks that PluginLibrary keeps a library resident only while the object lives. The library must
 * be released both after normal scope exit and after an exception thrown inside a resolved
 * function unwinds through it. Paths that cannot be loaded by full path must raise EDLLLoadError
 * with a fixed message and a non-empty reason.
 */
#include "platform/plugin_library.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace nb {
namespace {

const std::string pluginPath = NB_TEST_PLUGIN_PATH;

bool isLoaded(const std::string& path)
{
    // RTLD_NOLOAD returns a handle only for a library that is already resident, and that handle
    // adds a reference, so it is closed at once to leave the count unchanged.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

TEST(PluginLibraryTest, ResolvesExportsWhileLoadedAndUnloadsAfterwards)
{
    {
        PluginLibrary library(pluginPath);
        EXPECT_TRUE(isLoaded(pluginPath));
        auto* showForm3 = reinterpret_cast<int (*)()>(library.resolve("ShowForm3"));
        ASSERT_NE(showForm3, nullptr);
        EXPECT_EQ(showForm3(), 3);
        // An export the library lacks gives nullptr rather than an exception.
        EXPECT_EQ(library.resolve("ShowForm4"), nullptr);
    }
    EXPECT_FALSE(isLoaded(pluginPath));
}

TEST(PluginLibraryTest, UnloadsWhenTheCallThroughItRaised)
{
    try {
        PluginLibrary library(pluginPath);
        reinterpret_cast<int (*)()>(library.resolve("RaiseFromPlugin"))();
        FAIL() << "the plug-in did not raise";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "raised inside the plug-in");
    }
    EXPECT_FALSE(isLoaded(pluginPath));
}

TEST(PluginLibraryTest, RefusesWhatCannotBeLoadedByFullPath)
{
    test::TempDir dir;
    test::writeFile(dir.file("LedgerSheet.so"), "not a library");
    // A bare name would be looked up along the search path; this one exists there.
    for (const std::string& path : {std::string("libc.so.6"), dir.file("missing.so"), dir.file("LedgerSheet.so")}) {
        try {
            PluginLibrary library(path);
            ADD_FAILURE() << path << " was loaded";
        } catch (const EDLLLoadError& e) {
            EXPECT_STREQ(e.what(), "Unable to Load DLL") << path;
            EXPECT_FALSE(e.reason().empty()) << path;
        }
    }
}

} // namespace
} // namespace nb
