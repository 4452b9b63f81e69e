#include "data/firebird/fb_client.h"

#include "data/firebird/engine_root.h"
#include "platform/host_dir.h"

#include <clocale>
#include <langinfo.h>
#include <mutex>
#include <strings.h>

namespace nb::fb {

namespace {

bool characterTypeIsUtf8()
{
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "UTF8") == 0);
}

// The engine turns a database's file name into the C library's character
// set before it opens the file, and the C locale, which a program has until
// it chooses another, holds no Chinese: a workstation in a folder named in
// Chinese could not be opened. The names are UTF-8 here, whatever the locale.
void takeFileNamesAsUtf8()
{
    if (characterTypeIsUtf8())
        return;
    if (std::setlocale(LC_CTYPE, "") && characterTypeIsUtf8())
        return;
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

} // namespace

Firebird::IMaster* master()
{
    static std::once_flag engineStarted;
    std::call_once(engineStarted, [] {
        useEngineRootIfPresent(HostDir());
        takeFileNamesAsUtf8();
    });
    return Firebird::fb_get_master_interface();
}

Firebird::IUtil* util()
{
    return master()->getUtilInterface();
}

Owned<Firebird::IXpbBuilder> newDatabaseParameters(Status& status, const std::string& user,
                                                   const std::string& password)
{
    Owned<Firebird::IXpbBuilder> dpb(util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
    dpb->insertTag(&status, isc_dpb_utf8_filename);
    if (!user.empty())
        dpb->insertString(&status, isc_dpb_user_name, user.c_str());
    if (!password.empty())
        dpb->insertString(&status, isc_dpb_password, password.c_str());
    return dpb;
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
