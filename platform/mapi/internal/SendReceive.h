#pragma once

#include <functional>

#include "platform/mapi/internal/Provider.h"

namespace corvane {

/// The sync object that rescans a mailbox: one folder for each turn of the message loop. It refuses to start while
/// `noMail` says so, which it asks at each start.
TComPtr<IDispatch> CreateSendReceiveGroup(std::weak_ptr<IMailbox> mailbox, std::function<bool()> noMail);

}  // namespace corvane
