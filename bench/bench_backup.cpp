// backup_ratio: notebatch-setup DIR --backup FILE, the whole program, against
// Firebird's gbak -b alone copying the same database, in the same run.
#include "bench_common.h"

#include "platform/host_dir.h"
#include "setup/firebird_tool.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace nb;
    try {
        std::string dir;
        const fb::ConnectionDefinition definition = bench::openWorkstation(argc, argv, dir);
        const std::string file = dir + "bench-backup.fbk";
        // Each run tells of a failure; a figure of failed runs is no figure.
        const auto run = [](const std::string& program, const std::vector<std::string>& args) {
            const setup::ToolRun result = setup::runFirebirdTool(program, args, {}, {});
            if (result.status != 0)
                throw std::runtime_error(program + " failed:\n" + result.output);
        };
        const double ratio = bench::bestRatio(
            3, [&] { run(HostDir() + "notebatch-setup", {dir, "--backup", file}); },
            [&] { run("gbak", {"-b", "-user", definition.userName, definition.database, file}); });
        std::filesystem::remove(file);
        bench::report("backup_ratio", ratio);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "nb_bench_backup: " << e.what() << "\n";
        return 1;
    }
}
