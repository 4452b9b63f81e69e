#include "support/test_engine.h"

#include "data/firebird/engine_root.h"
#include "platform/temp_dir.h"

#include <cstdlib>

namespace nb::test {

void useClassicTestEngine()
{
    // Lives until the process ends, as the engine that reads it does.
    static const TempDir root;
    static const bool ready = [] {
        const std::string folder = root.file("firebird");
        fb::createClassicEngineRoot(folder);
        ::setenv("FIREBIRD", folder.c_str(), 1);
        // One lock folder for every database of the run, shared with the
        // programs the tests start, which inherit it.
        ::setenv("FIREBIRD_LOCK", root.file("lock").c_str(), 1);
        return true;
    }();
    (void)ready;
}

} // namespace nb::test
