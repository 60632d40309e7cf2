#pragma once

#include "platform/mapi/Session.h"
#include "platform/mapi/internal/Provider.h"

namespace corvane {

/// The store, folder or message object for an entry of the session's mailbox. In a writable store the folders can be
/// changed, and in a writable folder its messages.
TComPtr<ICvMAPIProp> WrapEntry(TSession& session, TMailEntry entry, bool writable);

}  // namespace corvane
