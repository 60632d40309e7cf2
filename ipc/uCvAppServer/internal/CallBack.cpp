/*
 * Delivers events over TCP or by HTTP POST. Create checks the address and the format and picks the
 * implementation; after that, Deliver calls Send under the base class's lock, so one object's
 * client is used by one thread at a time.
 */
#include "ipc/uCvAppServer/internal/CallBack.h"

#include "network/uCvTCPClient.h"
#include "network/uCvWinHTTP.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

std::string_view ContentTypeOf(TCvSerializeFormat format) {
    return format == sfJSON ? "application/json" : "text/xml";
}

/// A connection and a line for each event.
class TTCPCallBack final : public TCallBack {
public:
    // "localhost:9000" gives port 9000; a port that is absent or not a number becomes 0.
    explicit TTCPCallBack(std::string_view hostAndPort) {
        const TCut cut = Cut(hostAndPort, ":");
        FClient.Host = cut.Before;
        FClient.Port = TryStrToInt(cut.After).value_or(0);
    }

private:
    void Send(std::string_view eventData, TCvSerializeFormat) override {
        // The guard also disconnects when SendCmd raises, so a failed event does not leave its
        // connection to the next one.
        const TScopeGuard disconnect([this] { FClient.Disconnect(); });
        FClient.SendCmd(Concat(eventData, "\r\n"), '\n');
    }

    TCvTCPClient FClient;
};

class THTTPCallBack final : public TCallBack {
public:
    THTTPCallBack(std::string_view url, TCvSerializeFormat format) : FURL(url) {
        FClient.GetRequestHeaders().SetAccept(ContentTypeOf(format));
        TCvHTTPTimeOuts& timeOuts = FClient.GetTimeOuts();
        // Deliver holds its lock during Send, so these limits also bound how long a silent
        // listener keeps other threads waiting.
        timeOuts.ConnectTimeOut = 1000;
        timeOuts.SendTimeOut = 5000;
        timeOuts.ReceiveTimeOut = 5000;
    }

private:
    void Send(std::string_view eventData, TCvSerializeFormat format) override {
        FClient.Request(httpPOST, FURL, eventData, ContentTypeOf(format), false);
    }

    std::string FURL;
    TCvWinHTTPClient FClient;
};

}  // namespace

std::shared_ptr<TCallBack> TCallBack::Create(std::string_view address, TCvSerializeFormat format) {
    const auto [scheme, rest, hasScheme] = Cut(address, "://");
    const bool isTCP = !hasScheme || CvSameText(scheme, "tcp");
    if (!isTCP && !CvSameText(scheme, "http") && !CvSameText(scheme, "https"))
        throw Exception("Only TCP, HTTP and HTTPS are valid protcols!");
    if (format != sfJSON && format != sfXML)
        throw Exception("Only XML and JSON are supported event formats!");
    if (isTCP)
        return std::make_shared<TTCPCallBack>(hasScheme ? rest : address);
    return std::make_shared<THTTPCallBack>(address, format);
}

}  // namespace corvane
