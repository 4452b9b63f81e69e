// A stand-in voucher viewer: ShowForm3 appends what public.ini beside it
// holds at the moment of the call to ledger-calls.txt there, so that a test
// sees both that the viewer ran and what it was handed.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int ShowForm3()
{
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&ShowForm3), &self) == 0 || !self.dli_fname)
        return 0;
    const std::filesystem::path folder = std::filesystem::path(self.dli_fname).parent_path();
    std::ifstream ini(folder / "public.ini", std::ios::binary);
    const std::string handed((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    std::ofstream(folder / "ledger-calls.txt", std::ios::app) << handed << "--\n";
    return 0;
}
