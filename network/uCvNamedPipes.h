#pragma once

// Messages, commands and pings between processes.

#include "network/uCvNamedPipes/Client.h"
#include "network/uCvNamedPipes/Server.h"
