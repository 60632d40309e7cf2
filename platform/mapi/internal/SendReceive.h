#pragma once

#include "platform/mapi/internal/Provider.h"

namespace corvane {

/// The sync object that rescans a mailbox: one folder for each turn of the message loop.
TComPtr<IDispatch> CreateSendReceiveGroup(std::weak_ptr<IMailbox> mailbox);

}  // namespace corvane
