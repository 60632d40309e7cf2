#pragma once

#include "platform/mapi/SessionInterfaces.h"

namespace corvane {

TComPtr<ICvMAPILogonInfo> CreateLogonInfo();
TComPtr<ICvMAPILogoffInfo> CreateLogoffInfo();
TComPtr<ICvMAPISessionInfo> CreateSessionInfo(std::string profileName);

}  // namespace corvane
