#pragma once

#include "data/firebird/connection_definition.h"
#include "data/firebird/lock_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace nb::bench {

// The workstation made by `notebatch-setup DIR --scale N`, given as the
// first argument. Points the client library and the definition lookup at it
// before anything touches Firebird.
inline fb::ConnectionDefinition openWorkstation(int argc, char** argv, std::string& dir)
{
    if (argc < 2)
        throw std::invalid_argument("usage: benchmark WORKSTATION_DIR");
    dir = argv[1];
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
