/*
 * Writes a request and its reply to the log with their secrets masked. The constructor masks the
 * request into `FMasked` and logs it; `LogReply` later hides the secrets found there in the reply
 * too. An empty `FMasked` tells `LogReply` that logging was off at construction. In the nested
 * form the destructor closes the level that the constructor opened and reads the verb again, so
 * the request has to outlive the object.
 */
#include "ipc/uCvAppServer/internal/RequestLog.h"

#include <array>

#include "ipc/uCvAppServer/Session.h"
#include "platform/common/Logging.h"
#include "platform/rtl/Text.h"
#include "platform/xml/JSON.h"

namespace corvane {
namespace {

// With the three dots that follow a cut text this makes 1021 + 3 = 1024 characters.
constexpr size_t cMaxLoggedBody = 1021;
constexpr std::string_view cJSONContentType = "application/json";

// Indexed by the verb's number, so the order has to be that of the HTTP Server API's enumeration:
// `HttpVerbGET` is 4 and finds "GET".
constexpr std::array<std::string_view, HttpVerbMaximum + 1> cVerbNames = {
    "Unparsed", "Unknown", "Invalid", "OPTIONS",  "GET",       "HEAD",  "POST", "PUT",    "DELETE", "TRACE",  "CONNECT",
    "TRACK",    "MOVE",    "COPY",    "PROPFIND", "PROPPATCH", "MKCOL", "LOCK", "UNLOCK", "SEARCH", "Maximum"};

struct TLoggedText {
    TCvLogLevel Level;
    std::string Text;
};

/// Malformed JSON stays as it is, and is worth a warning.
TLoggedText Indented(std::string json) {
    try {
        return {llDebug, CvFormatJSON(json)};
    } catch (const ECvJSONError&) {
        return {llWarning, std::move(json)};
    }
}

std::string ReplyText(const TCvHTTPServerResponse& response) {
    if (response.GetResponseType() == rtText)
        return response.GetResponseText();
    const std::shared_ptr<TStream>& stream = response.GetResponseStream();
    if (!stream || !response.ContentType.starts_with(cJSONContentType))
        return {};
    const std::int64_t position = stream->GetPosition();
    std::string text = stream->ReadAll();
    // The stream is the reply itself, so logging has to leave its position as it was.
    stream->SetPosition(position);
    return text;
}

/// Also hides an id that the application has chosen, which looks like any other word.
std::string MaskReply(std::string_view text, TSecrets secrets) {
    if (Session())
        secrets.Mask("sessionId", Session()->GetSessionId());
    // A fresh `TSecrets` masks the named values, so that those of the reply do not count towards
    // the limit beyond which `Hide` shows nothing but "***".
    return secrets.Hide(TSecrets().MaskDocument(text));
}

}  // namespace

void AppendPathText(std::string& text, std::string_view path) {
    static constexpr auto cShown = [] {
        std::array<char, 256> shown{};
        for (size_t c = 0; c < shown.size(); ++c)
            shown[c] = c < ' ' ? '-' : static_cast<char>(c);
        for (const char c : std::string_view("\"*/:<>?\\|"))
            shown[c] = '-';
        return shown;
    }();
    const size_t start = text.size();
    // `substr(1)` would throw on an empty path. "/json/Orders/Get" is appended as
    // "json-Orders-Get".
    text += path.substr(path.empty() ? 0 : 1);
    // Bytes from 0x80 up may be negative as `char`, hence the cast before they index the table.
    for (char& c : std::span(text).subspan(start))
        c = cShown[static_cast<unsigned char>(c)];
}

TRequestLog::TRequestLog(TCvLogger& requestLogger, TCvLogger& responseLogger, const TCvHTTPServerRequest& request,
                         std::string_view rootPath)
    : FRequestLogger(requestLogger), FResponseLogger(responseLogger), FRequest(request) {
    if (!requestLogger.IsEnabled(llDebug) && !responseLogger.IsEnabled(llDebug))
        return;
    FStartTime = GetTickCount64();
    FMasked.emplace(request, rootPath);
    AppendPathText(FPathText, FMasked->Path);
    // At least one logger takes debug messages here, so equal levels mean that both do.
    FDetailed = requestLogger.GetLevel() == responseLogger.GetLevel();

    const std::string_view verb = cVerbNames[request.HttpVerb];
    const std::string& query = FMasked->Query;
    if (!FDetailed) {
        // The request id ties this line to the "RES" line of `LogReply`.
        requestLogger.Debug("REQ: {}; {} {}?{}", request.HTTP_REQUEST->RequestId, verb, FPathText, query);
        return;
    }
    requestLogger.Log(llDebug, Concat(verb, FPathText, query.empty() ? "" : "?", query), {}, liEnter);
    if (FMasked->Body)
        LogBody();
}

TRequestLog::~TRequestLog() {
    if (FDetailed)
        FRequestLogger.Log(llDebug, Concat(cVerbNames[FRequest.HttpVerb], FPathText), {}, liLeave);
}

void TRequestLog::LogBody() const {
    const std::string& type = FMasked->Body->GetContentType();
    const std::int64_t size = FMasked->Body->GetSize();
    const std::string& text = FMasked->BodyText;
    const bool isJSON = type.starts_with(cJSONContentType);
    if (type == cBinaryContentType) {
        FRequestLogger.Debug("Binary Body (Size= {})", size);
    } else if (!isJSON && type != "application/x-www-form-urlencoded" && std::cmp_greater(size, cMaxLoggedBody)) {
        // JSON and form bodies do not come here: they are logged whole at any size.
        FRequestLogger.Log(llDebug, fmt::format("Body ({}; Size: {})", type, size),
                           text.substr(0, cMaxLoggedBody) + "...");
    } else {
        // JSON that does not start with a brace, such as an array, is logged as it came.
        const TLoggedText body = isJSON && text.starts_with('{') ? Indented(text) : TLoggedText{llDebug, text};
        FRequestLogger.Log(body.Level, Concat("Body (", type, ")"), body.Text);
    }
}

// The handler covers the whole body, so a `std::exception` raised here is logged and does not
// disturb the answer to the request.
void TRequestLog::LogReply(const TCvHTTPServerResponse& response) try {
    if (!FMasked || !FResponseLogger.IsEnabled(llDebug))
        return;
    TLoggedText reply{llDebug, ReplyText(response)};
    if (response.ContentType.starts_with(cJSONContentType) && reply.Text.starts_with('{'))
        reply = Indented(std::move(reply.Text));
    // Masking comes after indenting: an unquoted value such as 123 turns into ***, which is no
    // longer JSON and could not be indented.
    reply.Text = MaskReply(reply.Text, FMasked->Secrets);

    if (!FDetailed) {
        FResponseLogger.Log(llDebug,
                            fmt::format("RES: {} ({} msec); {}", FRequest.HTTP_REQUEST->RequestId,
                                        GetTickCount64() - FStartTime, FPathText),
                            reply.Text);
    } else if (!reply.Text.empty()) {
        if (const TCvAppServerSession* session = Session())
            reply.Text = Concat("SessionId: ", session->GetSessionHash(), "\r\nLogonName: ", session->GetLogonName(),
                                "\r\n\r\n", reply.Text);
        FRequestLogger.Log(reply.Level, "Response", reply.Text);
    }
} catch (const std::exception& error) {
    FResponseLogger.Error("HTTPServerResponse {}: {}", ClassNameOf(error), error.what());
}

}  // namespace corvane
