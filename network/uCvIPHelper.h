#pragma once

// IP addresses, name resolution, ping, wake-on-LAN and the machine's network adapters.

#include "network/uCvIPHelper/Adapters.h"
#include "network/uCvIPHelper/Addresses.h"
#include "network/uCvIPHelper/Ping.h"
#include "network/uCvIPHelper/SocketErrors.h"
