#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/uCvHTTPServer/Request.h"
#include "platform/rtl/Streams.h"

namespace corvane {

class TCvCustomHTTPServer;

enum TCvHTTPServerResponseType : std::uint8_t { rtText, rtMemory, rtStream, rtFile };

/// A text that is written in the program, such as a literal, and so lasts as long as the program does. Anything else
/// does not compile.
class TCvFixedText {
public:
    consteval TCvFixedText(const char* text) : FText(text) {}
    constexpr operator std::string_view() const { return FText; }

private:
    std::string_view FText;
};

/// The reply that a handler fills in; the server sends it when the handler returns.
///
/// The body is a text, a buffer, a stream or a file. Setting one of the last three needs a reply of that type or a text
/// reply, and a text needs one without buffer and stream; EAssertionFailed otherwise. `SetResponseType` switches
/// freely.
class TCvHTTPServerResponse : public TObject {
public:
    TCvHTTPServerResponse(TCvCustomHTTPServer& server, TCvHTTPServerRequest& request);
    TCvHTTPServerResponse(const TCvHTTPServerResponse&) = delete;
    TCvHTTPServerResponse& operator=(const TCvHTTPServerResponse&) = delete;

    TCvHTTPServerResponseType GetResponseType() const { return FResponseType; }
    /// Drops the text, buffer or stream that is not of the new type. The file name stays.
    void SetResponseType(TCvHTTPServerResponseType type);

    const std::string& GetResponseText() const { return FResponseText; }
    void SetResponseText(std::string text);

    std::span<const std::byte> GetResponseBuffer() const { return FResponseBuffer; }
    /// The bytes are not copied. They must outlive the reply, which holds on to `owner` for that purpose.
    void SetResponseBuffer(std::span<const std::byte> bytes, std::shared_ptr<const void> owner = nullptr);

    const std::shared_ptr<TStream>& GetResponseStream() const { return FResponseStream; }
    /// All of the stream is sent, whatever its position.
    void SetResponseStream(std::shared_ptr<TStream> stream);

    const std::string& GetResponseFileName() const { return FResponseFileName; }
    /// A file that cannot be opened turns a 2xx status into an error; an empty name stands for no body. A file or
    /// stream reply whose file name ends in ".shtml" or ".htm" has its server-side includes expanded.
    void SetResponseFileName(std::string fileName);
    /// A file reply of a file that is open already, under the name that it was opened by. What is put in that name's
    /// place afterwards is not sent; naming another file lets this one go.
    void SetResponseFile(std::unique_ptr<TFileStream> file);

    /// Appends a header, also when there is one of that name already.
    void AddUnknownHeader(std::string_view name, std::string_view value);
    /// The same for a header that the program names in full, which needs no copy.
    void AddFixedHeader(TCvFixedText name, TCvFixedText value);
    std::span<const THTTP_HEADER> GetUnknownHeaders() const { return FHeaders; }
    /// Sets the cookie of that name. The value may go on with attributes: "42; Path=/; Secure".
    virtual void AddCookie(std::string_view name, std::string_view value);

    /// A negative status is sent as 500, and closes the connection.
    int StatusCode = 200;
    std::string StatusDescription = "OK";
    /// When it is empty the request gets no reply.
    std::string ContentType = "text/html";
    /// With a text, any value has it deflated for a client whose Accept-Encoding takes "deflate" with a weight above 0,
    /// and the reply then says "Vary: Accept-Encoding". With any other body it names the coding that the bytes have
    /// already. Sending leaves it, and the rest of the response, as it was.
    std::string ContentEncoding;
    std::string WwwAuthenticate;
    /// The largest piece of a body in memory that is handed to the service.
    std::uint32_t MaxChunkSize = 65535;
    /// Whether a file reply honours the Range header.
    bool PartialContent = false;

protected:
    TCvCustomHTTPServer& FServer;
    TCvHTTPServerRequest& FRequest;

private:
    friend class TReplySender;

    /// A copy of the joined pieces that lives as long as the reply.
    std::string_view Keep(std::string_view first, std::string_view second, std::string_view third = {});

    TCvHTTPServerResponseType FResponseType = rtText;
    std::string FResponseText;
    std::span<const std::byte> FResponseBuffer;
    std::shared_ptr<const void> FBufferOwner;
    std::shared_ptr<TStream> FResponseStream;
    std::string FResponseFileName;
    std::unique_ptr<TFileStream> FResponseFile;

    /// The request's: the headers live until it has been served.
    TCvHTTPServerRequest::TReplyMemory& FHeaderMemory;
    std::pmr::vector<THTTP_HEADER> FHeaders;
};

using TCvHTTPServerResponseClass = std::unique_ptr<TCvHTTPServerResponse> (*)(TCvCustomHTTPServer&,
                                                                              TCvHTTPServerRequest&);

/// `CvResponseClass<TMyResponse>` is a TCvHTTPServerResponseClass.
template <class Response>
std::unique_ptr<TCvHTTPServerResponse> CvResponseClass(TCvCustomHTTPServer& server, TCvHTTPServerRequest& request) {
    return std::make_unique<Response>(server, request);
}

}  // namespace corvane
