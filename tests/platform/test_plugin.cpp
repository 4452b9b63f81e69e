// A stand-in for a sibling library, loaded by the plug-in tests.
#include <stdexcept>

extern "C" int ShowForm3()
{
    return 3;
}

extern "C" int RaiseFromPlugin()
{
    throw std::runtime_error("raised inside the plug-in");
}
