#pragma once

#include "platform/mapi/Session.h"
#include "platform/mapi/internal/Provider.h"

namespace corvane {

/// The store, folder or message object for an entry of the session's mailbox. In a writable store the folders can be
/// changed, and in a writable folder its messages.
TComPtr<ICvMAPIProp> WrapEntry(TSession& session, TMailEntry entry, bool writable);

/// A message in a file of its own. One that is created is written by SaveChanges; one that is opened can only be read.
TComPtr<ICvMAPIMessage> OpenMessageFile(TSession& session, std::string path, bool create,
                                        std::string_view messageClass = {});

}  // namespace corvane
