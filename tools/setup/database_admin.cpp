#include "setup/database_admin.h"

#include "data/firebird/fb_client.h"

#include <functional>

namespace nb::setup {

namespace {

// Attaches with the given extra settings, runs `work` on the attachment; the
// attachment's reference is given up by `work` or by a detach here.
void withAttachment(const std::string& connectionString, const std::string& user, const std::string& password,
                    const std::string& context, const std::function<void(Firebird::IXpbBuilder&)>& settings,
                    const std::function<void(fb::Ref<Firebird::IAttachment>&, fb::Status&)>& work)
{
    try {
        fb::Status status;
        fb::Owned<Firebird::IXpbBuilder> dpb(
            fb::util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
        if (!user.empty())
            dpb->insertString(&status, isc_dpb_user_name, user.c_str());
        if (!password.empty())
            dpb->insertString(&status, isc_dpb_password, password.c_str());
        settings(*dpb);

        fb::Ref<Firebird::IProvider> provider(fb::master()->getDispatcher());
        fb::Ref<Firebird::IAttachment> attachment(provider->attachDatabase(
            &status, connectionString.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status)));
        work(attachment, status);
    } catch (const Firebird::FbException& failure) {
        fb::raiseEngineError(failure, context + " '" + connectionString + "'", password);
    }
}

} // namespace

void dropDatabase(const std::string& connectionString, const std::string& user, const std::string& password)
{
    withAttachment(
        connectionString, user, password, "Cannot drop database", [](Firebird::IXpbBuilder&) {},
        [](fb::Ref<Firebird::IAttachment>& attachment, fb::Status& status) {
            attachment->dropDatabase(&status);
            attachment.release(); // a successful drop gives up the reference
        });
}

void enableForcedWrites(const std::string& connectionString, const std::string& user,
                        const std::string& password)
{
    withAttachment(
        connectionString, user, password, "Cannot switch on forced writes for",
        [](Firebird::IXpbBuilder& dpb) {
            fb::Status status;
            dpb.insertInt(&status, isc_dpb_force_write, 1);
        },
        [](fb::Ref<Firebird::IAttachment>& attachment, fb::Status& status) {
            attachment->detach(&status);
            attachment.release(); // a successful detach gives up the reference
        });
}

} // namespace nb::setup
