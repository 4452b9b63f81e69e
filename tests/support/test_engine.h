#pragma once

namespace nb::test {

// Points this process's client library at an engine root of its own in
// Classic mode, so that helper processes can open the test databases too.
// Call it before anything touches the client library; later calls do nothing.
void useClassicTestEngine();

} // namespace nb::test
