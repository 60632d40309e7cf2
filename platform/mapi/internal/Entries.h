#pragma once

#include "platform/mapi/Session.h"
#include "platform/mapi/internal/Provider.h"

namespace corvane {

/// The store, folder or message object for an entry of the session's mailbox.
TComPtr<ICvMAPIProp> WrapEntry(TSession& session, TMailEntry entry);

}  // namespace corvane
