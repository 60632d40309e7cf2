// The input is what a client sends on one connection to a running server. Each request must get its own reply.

#include "fuzz/Site.h"
#include "fuzz/Target.h"
#include "network/uCvHTTPServer.h"
#include "platform/httpapi/internal/RequestParser.h"

namespace corvane::fuzz {
namespace {

constexpr std::string_view cFileContent = "0123456789abcdefghijklmnopqrstuvwxyz";

/// Uses all that the server reads for a handler: languages, charsets, codings and ranges.
void Respond(TCvHTTPServerRequest& request, TCvHTTPServerResponse& response, const std::string& fileName) {
    response.AddUnknownHeader("X-Target", request.HTTP_REQUEST->RawUrl);
    response.AddCookie("query", CvURLDecode(request.UrlData.QueryString));
    if (request.UrlData.Document == "file") {
        response.PartialContent = true;
        response.SetResponseFileName(fileName);
    } else if (const auto body = request.GetBody()) {
        response.ContentEncoding = "deflate";
        response.SetResponseText(body->AsString());
    }
}

void CheckRange(const TReply& reply) {
    const TCut range = Cut(Cut(Cut(reply.Header("Content-Range"), " ").After, "/").Before, "-");
    const size_t first = TryStrToInt<size_t>(range.Before).value();
    const size_t last = TryStrToInt<size_t>(range.After).value();
    Require(first <= last && last < cFileContent.size() && reply.Body == cFileContent.substr(first, last - first + 1),
            "a partial reply holds the range that it names", reply.Head);
}

class TConnectionTarget : TCvHTTPServer {
public:
    TConnectionTarget() {
        SetBindings({FSite.Url()});
        SetOnResponse([fileName = FSite.Write("file", cFileContent)](auto&, auto& request, auto& response) {
            Respond(request, response, fileName);
        });
        SetActive(true);
    }
    ~TConnectionTarget() override { SetActive(false); }

    void Run(std::string_view input) const {
        const std::string output = FSite.Converse(input);
        std::string_view replies = output;
        for (bool open = true; open && !input.empty();)
            open = CheckExchange(input, replies);
        Require(replies.empty(), "there are no more replies than requests", output);
    }

private:
    void DoOnResponseRaw(TCvHTTPServerResponseThread& worker) override {
        if (!worker.GetAcceptedLanguages().empty())
            TCvHTTPServer::DoOnResponseRaw(worker);
    }

    /// Takes one request and its reply. False when the connection ends with them.
    static bool CheckExchange(std::string_view& input, std::string_view& replies) {
        const httpapi::TLimits limits;
        httpapi::TParsedRequest request(limits);
        const bool whole = !request.Parse(input) && request.IsComplete();
        if (!whole && !request.HasBegun() && replies.empty())
            return false;
        if (replies.starts_with("HTTP/1.1 100 ") && request.ExpectsContinue)
            TReply::Take(replies);
        const TReply reply = TReply::Take(replies, request.Verb == HttpVerbHEAD);
        if (whole)
            Require(reply.Header("X-Target") == request.RawUrl, "replies come in the order of requests", reply.Head);
        else
            Require(reply.Status >= 400, "a broken request is refused", reply.Head);
        if (reply.Status == 206)
            CheckRange(reply);
        return reply.Header("Connection") != "close";
    }

    TSite FSite;
};

}  // namespace

TRun StartConnection() {
    return Start<TConnectionTarget>();
}

}  // namespace corvane::fuzz
