#include "network/uCvHTTPClient/Wrappers.h"

#include "network/uCvWinHTTP.h"
#include "network/uCvWinINet.h"

namespace corvane {

TCvHTTPClient::TCvHTTPClient(bool ntService) {
    if (ntService)
        FObj = std::make_unique<TCvWinHTTPClient>();
    else
        FObj = std::make_unique<TCvWinINetClient>();
}

TCvHTTPSession::TCvHTTPSession(bool ntService) {
    if (ntService)
        FObj = std::make_unique<TCvWinHTTPSession>();
    else
        FObj = std::make_unique<TCvWinINetSession>();
}

}  // namespace corvane
