#pragma once

#include <firebird/Interface.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace nb::fb {

// The client library's entry points. The first call points the library at a
// Firebird root beside the host program (see engine_root.h) before it starts.
Firebird::IMaster* master();
Firebird::IUtil* util();

// Owns one reference to an interface of the client library.
struct ReleaseInterface {
    template <class Interface>
    void operator()(Interface* object) const noexcept { object->release(); }
};
template <class Interface>
using Ref = std::unique_ptr<Interface, ReleaseInterface>;

// Owns an interface that is disposed of rather than reference counted.
struct DisposeInterface {
    template <class Interface>
    void operator()(Interface* object) const noexcept { object->dispose(); }
};
template <class Interface>
using Owned = std::unique_ptr<Interface, DisposeInterface>;

// Ends every attachment of this process at once, rolling back whatever is
// open in them; calls still running on them fail. For a program that has
// been told to end, from any thread; the client takes no new work after it.
void shutdownClient() noexcept;

// Close a cursor, roll back a transaction, on the way out of a failure;
// never throw. What the engine refuses it drops with the attachment.
void closeQuietly(Ref<Firebird::IResultSet>& cursor) noexcept;
void rollbackQuietly(Ref<Firebird::ITransaction>& transaction) noexcept;

// A status that raises Firebird::FbException and gives its buffer back.
class Status : public Firebird::ThrowStatusWrapper {
public:
    Status() : ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
};

// A database parameter block naming the user and the password, each when
// given. It says that the database's file name is UTF-8: without that the
// engine reads the name in the system's character set, and a folder named
// in Chinese cannot hold a database.
Owned<Firebird::IXpbBuilder> newDatabaseParameters(Status& status, const std::string& user,
                                                   const std::string& password);

// Turns an engine failure into DatabaseError, with `context` ("SQLQuery1")
// in front of its text. A context never names a password.
[[noreturn]] void raiseEngineError(const Firebird::FbException& failure, std::string_view context);

// Runs `call`, turning an engine failure into DatabaseError.
template <class Call>
decltype(auto) callEngine(std::string_view context, Call&& call)
{
    try {
        return std::forward<Call>(call)();
    } catch (const Firebird::FbException& failure) {
        raiseEngineError(failure, context);
    }
}

} // namespace nb::fb
