#include "data/firebird/fb_client.h"

#include "data/firebird/engine_root.h"
#include "platform/host_dir.h"

#include <mutex>

namespace nb::fb {

Firebird::IMaster* master()
{
    static std::once_flag engineRootChosen;
    std::call_once(engineRootChosen, [] { useEngineRootIfPresent(HostDir()); });
    return Firebird::fb_get_master_interface();
}

Firebird::IUtil* util()
{
    return master()->getUtilInterface();
}

void shutdownClient() noexcept
{
    fb_shutdown(5000, fb_shutrsn_signal);
}

void closeQuietly(Ref<Firebird::IResultSet>& cursor) noexcept
{
    if (!cursor)
        return;
    try {
        Status status;
        cursor->close(&status);
        cursor.release();  // a successful close gives up the reference
    } catch (const Firebird::FbException&) {
        cursor.reset();
    }
}

void rollbackQuietly(Ref<Firebird::ITransaction>& transaction) noexcept
{
    if (!transaction)
        return;
    try {
        Status status;
        transaction->rollback(&status);
        transaction.release();  // a successful rollback gives up the reference
    } catch (const Firebird::FbException&) {
        transaction.reset();
    }
}

} // namespace nb::fb
