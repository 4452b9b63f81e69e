#pragma once

#include "data/firebird/connection_definition.h"
#include "data/firebird/lock_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace nb::bench {

// The workstation made by `notebatch-setup DIR --scale N`. Points the
// definition lookup at it, and the client library too when nothing has
// touched Firebird yet (an engine root it has started with stays).
inline fb::ConnectionDefinition useWorkstation(std::string& dir)
{
    if (dir.back() != '/')
        dir += '/';
    setenv("NOTEBATCH_DBX_DIR", dir.c_str(), 1);
    // A workstation on a server has no engine root of its own.
    if (std::filesystem::exists(dir + "firebird/firebird.conf"))
        setenv("FIREBIRD", (dir + "firebird").c_str(), 1);
    fb::ConnectionDefinition definition = fb::ConnectionDefinition::loadFrom(dir, "Lodmar");
    // The raw yardstick opens the database too: with the programs' lock folder.
    fb::useLockFolderFor(definition.database);
    return definition;
}

// The workstation given as the first argument, before anything touches Firebird.
inline fb::ConnectionDefinition openWorkstation(int argc, char** argv, std::string& dir)
{
    if (argc < 2)
        throw std::invalid_argument("usage: benchmark WORKSTATION_DIR");
    dir = argv[1];
    return useWorkstation(dir);
}

// Resident memory of the process: the heap and the row chunks, which the
// dataset maps directly and the allocator's statistics do not see.
inline std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t sizePages = 0;
    std::size_t residentPages = 0;
    statm >> sizePages >> residentPages;
    return residentPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

template <typename Work>
double millisecondsOf(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Runs ours and the yardstick alternately and compares their best times, so
// that caches warm for both alike.
template <typename Ours, typename Raw>
double bestRatio(int rounds, Ours&& ours, Raw&& raw)
{
    double bestOurs = 1e300;
    double bestRaw = 1e300;
    for (int i = 0; i < rounds; ++i) {
        bestRaw = std::min(bestRaw, millisecondsOf(raw));
        bestOurs = std::min(bestOurs, millisecondsOf(ours));
    }
    std::fprintf(stderr, "  ours %.1f ms, raw %.1f ms\n", bestOurs, bestRaw);
    return bestOurs / bestRaw;
}

inline void report(const char* name, double value)
{
    std::printf("%s: %.3f\n", name, value);
    std::fflush(stdout);
}

} // namespace nb::bench
