#pragma once

// What the two HTTP clients have in common. To make requests, include network/uCvWinHTTP.h or network/uCvWinINet.h:
//
//   TCvWinHTTPClient client;
//   std::string page = client.Request(httpGET, "https://example.org/")->GetResponse();

#include "network/uCvHTTPClient/Client.h"
#include "network/uCvHTTPClient/Connections.h"
#include "network/uCvHTTPClient/Exceptions.h"
#include "network/uCvHTTPClient/Headers.h"
#include "network/uCvHTTPClient/Interfaces.h"
#include "network/uCvHTTPClient/Session.h"
#include "network/uCvHTTPClient/Wrappers.h"
