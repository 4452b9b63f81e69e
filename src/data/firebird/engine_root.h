#pragma once

#include <string>

namespace nb::fb {

// Several processes (the module, the voucher builder, several workstations on
// one machine) can share an embedded database only when its engine runs in
// Classic mode, which a Firebird root folder of our own selects. The client
// library reads the FIREBIRD variable once, when it starts its work.

// The Firebird installation whose plug-ins, character sets and messages an
// engine root borrows.
std::string installedEngineRoot();

// Makes `folder` such a root: firebird.conf with "ServerMode = Classic" and
// links to the installation's plugins, intl, firebird.msg and plugins.conf.
// Existing entries are replaced, so running it again repairs the folder.
void createClassicEngineRoot(const std::string& folder,
                             const std::string& installation = installedEngineRoot());

// Sets FIREBIRD to hostDir + "firebird" when that folder holds a firebird.conf
// and FIREBIRD is not set yet; true when it did. Has an effect only before
// the client library starts, which master() arranges by calling it first.
bool useEngineRootIfPresent(const std::string& hostDir);

} // namespace nb::fb
