#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>

#include "network/uCvHTTPBase.h"
#include "network/uCvHTTPH.h"
#include "platform/common/Encoding.h"
#include "platform/common/Objects.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Sync.h"

namespace corvane {

class TCvHTTPServerResponseThread;

/// The body of a request.
class ICvBodyContent : public virtual IInterface {
public:
    virtual const std::string& GetContentType() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual std::int64_t GetSize() const = 0;
    /// The bytes as they were sent. The stream stays the body's.
    virtual TCvStringStream& AsStream(bool resetPos = true) = 0;
    /// The text, converted from the body's charset.
    virtual std::string AsString() const = 0;
};

class TCvBodyContent : public TCvObjectAdapter<TCvStringStream>, public ICvBodyContent {
public:
    /// The charset is the one that the content type names, or ISO-8859-1 when that is unknown. Without one, "text/"
    /// types other than XML and JSON are ISO-8859-1 and all others UTF-8.
    TCvBodyContent(std::string bytes, std::string_view contentType);

    const std::string& GetContentType() const override { return FContentType; }
    bool IsEmpty() const override { return GetSize() == 0; }
    std::int64_t GetSize() const override { return std::ssize(GetObject().Bytes()); }
    TCvStringStream& AsStream(bool resetPos = true) override;
    std::string AsString() const override { return GetObject().GetDataString(); }

private:
    friend class TCvHTTPServerResponseThread;

    /// Gives the bytes that the stream now holds that content type, and puts the stream at their start.
    void SetContentType(std::string_view contentType);

    std::string FContentType;
};

/// The failed logins of one user from one address.
struct TCvHTTPAuthAttempt {
    int Cnt = 0;
    /// GetTickCount at the last of them.
    std::uint32_t LastAttempt = 0;
};

/// What a handler knows of its request. The record and the views that it hands out are valid until the reply has been
/// sent, and only the handler's thread may use them.
struct TCvHTTPServerRequest {
    explicit TCvHTTPServerRequest(TCvHTTPServerResponseThread& worker) : FWorker(worker) {}

    /// These are described at TCvHTTPServerResponseThread.
    std::shared_ptr<ICvBodyContent> GetBody() const;
    std::string_view GetKnownHeaderValue(THTTP_HEADER_ID header) const;
    std::string_view GetUnknownHeaderValue(std::string_view header) const;
    THTTP_HEADER GetUnknownHeaderValueEx(size_t index) const;
    std::uint32_t WaitForEvents(TMilliSeconds timeOut, std::span<TEvent* const> events) const;
    std::uint32_t WaitForEvents(TMilliSeconds timeOut, std::initializer_list<TEvent*> events) const {
        return WaitForEvents(timeOut, std::span(events.begin(), events.size()));
    }

    /// The service's own record, with the request's id and its method and target as sent.
    PHTTP_REQUEST HTTP_REQUEST = nullptr;
    THTTP_VERB HttpVerb = HttpVerbUnparsed;
    /// The URL that the client asked for: host and port are those of its Host header, with the scheme's default port
    /// when that names none. The path is percent-decoded and free of dot segments; the query is as sent.
    TCvURLData UrlData;
    bool Secure = false;
    std::string RemoteIp;

    /// Who sent the request, when that is known. The role is "Anonymous" otherwise.
    TCvHTTPAuthentication AuthenticationType = authNone;
    std::string LogonName;
    std::string RoleName;
    TDateTime PasswordExp;

    /// A name for the application's login cookie: "X-Auth-Token", and on other ports than 80 and 443
    /// "X-Auth-Token-8080".
    std::string AuthTokenName;
    /// For the application's own use.
    std::string AuthTokenId;
    TDateTime AuthTokenExp;
    /// Of the user whose password is being asked for.
    TCvHTTPAuthAttempt AuthAttempt;

private:
    friend class TCvCustomHTTPServer;
    friend class TCvHTTPServerResponse;
    friend class TCvHTTPServerResponseThread;

    /// Describes the worker's current request, in the memory that the one before it has left.
    void Reset();

    TCvHTTPServerResponseThread& FWorker;
    /// The Digest response was right, but its nonce too old.
    bool FStaleNonce = false;

    /// Memory that is handed out piece by piece and given back all at once. Being final, a piece costs no call.
    class TReplyMemory final : public std::pmr::monotonic_buffer_resource {
    public:
        using monotonic_buffer_resource::monotonic_buffer_resource;
    };

    /// Where the replies to the request keep their headers. The headers of an ordinary reply fit in the space, and the
    /// worker frees the rest once the request is served, so that a reply costs no allocation for them.
    std::array<std::byte, 1536> FReplySpace;
    TReplyMemory FReplyMemory{FReplySpace.data(), FReplySpace.size()};
};
using PCvHTTPServerRequest = TCvHTTPServerRequest*;

}  // namespace corvane
