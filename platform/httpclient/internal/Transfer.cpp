/*
 * Runs one HTTP exchange on a channel's multi handle and lets the caller wait for it in stages:
 * request sent, head received, data available, end. The constructor turns a hop into libcurl
 * options; after that RunUntil alternates Step, which lets libcurl work and calls the receive
 * callbacks, with Wait, which sleeps until there is traffic, a time-out or a cancel. The callbacks
 * collect the head and body and note a refusal, but leave the ending to Complete, because libcurl
 * does not allow a handle to be removed from inside its callbacks. Finish records the first
 * outcome and returns the channel, after which neither the easy handle nor the channel may be
 * touched.
 */
#include "platform/httpclient/internal/Transfer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/httpclient/WinHttp.h"
#include "platform/rtl/Text.h"

namespace corvane::httpclient {
namespace {

using std::chrono::milliseconds;

constexpr size_t cMaxHeaderBytes = 256 * 1024;
constexpr long cReceiveBufferSize = 64 * 1024;
// curl_multi_poll takes an int, so no wait may exceed 2147483647 ms, about 24.8 days.
constexpr milliseconds cLongestWait{std::numeric_limits<int>::max()};

unsigned long CurlSchemes(const TLogon& logon, bool autoLogon) {
    // CURLAUTH_ONLY awaits a challenge. Without it libcurl probes with an empty body, which a server may act on.
    switch (logon.Scheme) {
        case WINHTTP_AUTH_SCHEME_BASIC: return CURLAUTH_BASIC;
        case WINHTTP_AUTH_SCHEME_DIGEST: return CURLAUTH_DIGEST | CURLAUTH_ONLY;
        case WINHTTP_AUTH_SCHEME_NTLM: return CURLAUTH_NTLM | CURLAUTH_ONLY;
        // Without automatic logon, Negotiate narrows to NTLM, which uses the given name and
        // password.
        case WINHTTP_AUTH_SCHEME_NEGOTIATE: return (autoLogon ? CURLAUTH_NEGOTIATE : CURLAUTH_NTLM) | CURLAUTH_ONLY;
        default: return CURLAUTH_BASIC | CURLAUTH_DIGEST | CURLAUTH_NTLM;
    }
}

bool OffersNTLM(const THead& response) {
    return std::ranges::any_of(response.Headers, [](const THeader& header) {
        return CvSameText(header.Name, "WWW-Authenticate") && StartsText(CvTrim(header.Value), "NTLM");
    });
}

// The fallback after Explain has looked for a more exact reason. Several libcurl codes share one
// result, and those not listed become an internal error.
TErrorCode ErrorCodeOf(CURLcode result) {
    switch (result) {
        case CURLE_OK: return NO_ERROR;
        case CURLE_OUT_OF_MEMORY: return ERROR_NOT_ENOUGH_MEMORY;
        case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
        case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
        case CURLE_COULDNT_CONNECT:
        case CURLE_PROXY: return ERROR_INTERNET_CANNOT_CONNECT;
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR: return ERROR_INTERNET_CONNECTION_ABORTED;
        // libcurl takes an answer that is not HTTP for another protocol.
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
        case CURLE_LOGIN_DENIED:
        case CURLE_AUTH_ERROR: return ERROR_INTERNET_LOGIN_FAILURE;
        // The name is the one check that is left to libcurl.
        case CURLE_PEER_FAILED_VERIFICATION: return ERROR_INTERNET_SEC_CERT_CN_INVALID;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE: return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
        default: return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// curl_easy_getinfo is variadic and writes through the pointer unchecked, so Value must have the
// size that the info calls for. If the call fails, the result is zero.
template <class Value>
Value GetInfo(CURL* easy, CURLINFO info) {
    Value value{};
    curl_easy_getinfo(easy, info, &value);
    return value;
}

}  // namespace

void TCancellation::Cancel() {
    // The event is set before the handle is looked up, and Wait publishes the handle before it
    // tests the event. Whichever thread is first, either Wait sees the event and skips the poll,
    // or this finds the handle and wakes it. A wake-up that comes just before the poll still ends
    // it. The lock is held during the wake-up, so Wait cannot return and let the handle go
    // meanwhile.
    FCancelled.SetEvent();
    if (const auto waiting = FWaiting.Lock(); *waiting)
        curl_multi_wakeup(*waiting);
}

void TCancellation::Wait(TChannel& channel, milliseconds timeOut) {
    *FWaiting.Lock() = channel.Multi.get();
    CURLMcode result = CURLM_OK;
    if (!FCancelled.IsSet())
        result = curl_multi_poll(channel.Multi.get(), nullptr, 0, static_cast<int>(timeOut.count()), nullptr);
    *FWaiting.Lock() = nullptr;
    // Comes after the handle has been withdrawn, so that a throw leaves no stale pointer for
    // Cancel to use.
    Require(result == CURLM_OK, ERROR_INTERNET_INTERNAL_ERROR);
}

// If a step throws, the destructor does not run, so Finish is not called and the channel is not
// returned to the connection.
TTransfer::TTransfer(TConnection& connection, TCancellation& cancellation, const THop& hop)
    : FConnection(connection),
      FCancellation(cancellation),
      FSendTimeOut(hop.Settings.SendTimeOut),
      FReceiveTimeOut(hop.Settings.ReceiveTimeOut),
      FBodySize(static_cast<curl_off_t>(hop.Body.size())),
      FOrigin(hop.Url.Origin),
      FLibcurlAnswersDigest(
          !hop.Settings.Server.IsEmpty() &&
          (hop.Settings.Server.Scheme == 0 || hop.Settings.Server.Scheme == WINHTTP_AUTH_SCHEME_DIGEST)),
      FChannel(connection.TakeChannel(hop.Settings.Tls)) {
    Require(FEasy != nullptr, ERROR_NOT_ENOUGH_MEMORY);
    SetRoute(hop);
    SetContent(hop);
    SetHeaders(hop.Head);
    SetCredentials(hop.Settings);
    SetCallbacks();
    FChannel->Tls.Attach(FEasy.get());
    Require(curl_multi_add_handle(FChannel->Multi.get(), FEasy.get()) == CURLM_OK, ERROR_INTERNET_INTERNAL_ERROR);
}

TTransfer::~TTransfer() {
    // Does nothing after a normal end. A transfer that is still running is taken off the channel
    // here.
    Finish(ERROR_INTERNET_OPERATION_CANCELLED);
}

// The option call is variadic, so Value must be the very type that libcurl expects, which is why
// numbers are passed as long or curl_off_t.
template <class Value>
void TTransfer::Set(CURLoption option, Value value) {
    const CURLcode result = curl_easy_setopt(FEasy.get(), option, value);
    Require(result == CURLE_OK, result == CURLE_OUT_OF_MEMORY ? ERROR_NOT_ENOUGH_MEMORY : ERROR_NOT_SUPPORTED);
}

void TTransfer::SetRoute(const THop& hop) {
    Set(CURLOPT_URL, hop.Url.GetText().c_str());
    Set(CURLOPT_PROTOCOLS_STR, "http,https");
    Set(CURLOPT_NOSIGNAL, 1L);
    // A time-out or a cancel does not wait for a name look-up that hangs.
    Set(CURLOPT_QUICK_EXIT, 1L);
    const milliseconds connectTimeOut(hop.Settings.ConnectTimeOut);
    // To libcurl 0 would mean its own default limit, while here it means no limit, so the longest
    // wait stands in for it.
    Set(CURLOPT_CONNECTTIMEOUT_MS,
        (connectTimeOut.count() ? std::min(connectTimeOut, cLongestWait) : cLongestWait).count());
    // Without a value the proxy options stay unset, and libcurl consults the environment.
    // Otherwise the session has already applied its bypass list.
    if (const auto proxy = FConnection.Session->ProxyFor(hop.Url)) {
        Set(CURLOPT_PROXY, proxy->c_str());
        Set(CURLOPT_NOPROXY, "");
    }
    // Keeps a proxy's reply to CONNECT away from ReceiveHeader, so that it is not taken for the
    // server's response.
    Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (hop.Settings.Cookies) {
        Set(CURLOPT_SHARE, FConnection.Session->GetCookieJar());
        Set(CURLOPT_COOKIEFILE, "");  // reads no file, but turns cookies on
    }
}

void TTransfer::SetContent(const THop& hop) {
    Set(CURLOPT_HTTP_VERSION, long{hop.IsHttp10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1});
    // This changes just the word that is sent. How libcurl treats the bodies depends on the
    // options below: without CURLOPT_NOBODY it would wait for a body after HEAD.
    Set(CURLOPT_CUSTOMREQUEST, hop.Verb.c_str());
    if (hop.Verb == "HEAD") {
        Set(CURLOPT_NOBODY, 1L);
    } else if (!hop.Body.empty() || hop.Verb == "POST" || hop.Verb == "PUT" || hop.Verb == "PATCH") {
        Set(CURLOPT_POSTFIELDSIZE_LARGE, FBodySize);
        // libcurl does not copy the body, so it must stay in place until the transfer has ended.
        // The size is given apart, since the data may contain zero bytes. A null pointer would
        // make libcurl ask a read callback instead.
        Set(CURLOPT_POSTFIELDS, hop.Body.empty() ? "" : hop.Body.data());
    }
}

void TTransfer::SetHeaders(const THead& head) {
    const auto append = [this](const std::string& line) {
        // Appending to a list returns its unchanged head, so ownership is taken just once, with
        // the first line. On failure the result is null and the earlier lines still belong to
        // FHeaderLines. The list is a member because libcurl reads it during the transfer.
        curl_slist* const lines = curl_slist_append(FHeaderLines.get(), line.c_str());
        Require(lines, ERROR_NOT_ENOUGH_MEMORY);
        if (!FHeaderLines)
            FHeaderLines.reset(lines);
    };
    // To libcurl "Name;" is an empty header, and "Name:" is one that it must not make up.
    std::vector<std::string> cookies;
    for (const auto& [name, value] : head.Headers) {
        if (CvSameText(name, "Cookie"))
            cookies.push_back(value);
        else
            append(value.empty() ? name + ";" : Concat(name, ": ", value));
    }
    // Stops libcurl from adding headers that the caller did not ask for. If Accept is absent, for
    // instance, "Accept:" goes into the list.
    for (const std::string_view name : {"Accept", "Content-Type", "Expect"})
        if (!head.Find(name))
            append(Concat(name, ":"));
    Set(CURLOPT_HTTPHEADER, FHeaderLines.get());
    // This way they share one header with the cookies from the jar.
    if (!cookies.empty())
        Set(CURLOPT_COOKIE, Join(cookies, "; ").c_str());
}

void TTransfer::SetCredentials(const TSettings& settings) {
    if (!settings.Server.IsEmpty()) {
        Set(CURLOPT_USERNAME, settings.Server.UserName.c_str());
        Set(CURLOPT_PASSWORD, settings.Server.Password.c_str());
        Set(CURLOPT_HTTPAUTH, CurlSchemes(settings.Server, settings.AutoLogon));
    }
    if (!settings.Proxy.IsEmpty()) {
        Set(CURLOPT_PROXYUSERNAME, settings.Proxy.UserName.c_str());
        Set(CURLOPT_PROXYPASSWORD, settings.Proxy.Password.c_str());
        // For a proxy, an empty password stands in for the automatic logon setting: with the
        // Negotiate scheme, a name alone selects Negotiate and a name with a password selects
        // NTLM.
        Set(CURLOPT_PROXYAUTH, CurlSchemes(settings.Proxy, settings.Proxy.Password.empty()));
    }
}

void TTransfer::SetCallbacks() {
    // Runs once the connection is ready and before the request goes out. From here on Wait applies
    // the send and receive limits, counted from this moment.
    const curl_prereq_callback onConnected = [](void* transfer, char*, char*, int, int) {
        static_cast<TTransfer*>(transfer)->FConnected = true;
        static_cast<TTransfer*>(transfer)->FLastProgress = TClock::now();
        return CURL_PREREQFUNC_OK;
    };
    Set(CURLOPT_PREREQFUNCTION, onConnected);
    Set(CURLOPT_PREREQDATA, this);
    Set(CURLOPT_HEADERFUNCTION, &OnReceive<&TTransfer::ReceiveHeader>);
    Set(CURLOPT_HEADERDATA, this);
    Set(CURLOPT_WRITEFUNCTION, &OnReceive<&TTransfer::ReceiveData>);
    Set(CURLOPT_WRITEDATA, this);
    Set(CURLOPT_BUFFERSIZE, cReceiveBufferSize);
}

template <class Condition>
void TTransfer::RunUntil(Condition condition) {
    FCancellation.Check();
    // The clock restarts with each wait, so time that the caller spends between two calls does not
    // count against the server.
    FLastProgress = TClock::now();
    while (!condition()) {
        // A failed transfer throws at each further wait. One that ended well returns although the
        // condition may not hold, which is how WaitForData comes to report 0 at the end of the
        // body.
        if (FResult) {
            Require(*FResult == NO_ERROR, *FResult);
            return;
        }
        Step();
        // The step may already have brought what was wanted, and sleeping then could last until
        // the time-out.
        if (!FResult && !condition())
            Wait();
    }
}

void TTransfer::WaitUntilSent() {
    // A server may respond before it has taken the whole body, so a response ends this wait too.
    RunUntil([this] { return IsSent() || FHasResponse; });
}

void TTransfer::WaitForHead() {
    RunUntil([this] { return FHasResponse; });
}

size_t TTransfer::WaitForData() {
    RunUntil([this] { return !FData.empty(); });
    // FData is emptied as soon as it has been read through, so if it holds anything, some of it is
    // unread. With 10 bytes held and 4 read, this gives 6.
    return FData.size() - FDataRead;
}

size_t TTransfer::Read(std::span<std::byte> buffer) {
    const size_t count = std::min(WaitForData(), buffer.size());
    std::ranges::copy(AsBytes(FData).subspan(FDataRead, count), buffer.begin());
    FDataRead += count;
    // The buffer is released in one go and not after each read. Reading 10 bytes through a buffer
    // of 4 returns 4, 4 and 2, and the last call clears it.
    if (FDataRead == FData.size()) {
        FData.clear();
        FDataRead = 0;
    }
    return count;
}

void TTransfer::Abandon() noexcept {
    // One pass without waiting lets a body whose rest has already arrived come to its end. libcurl
    // closes the connection of a transfer that is removed halfway, but keeps that of a finished
    // one for the next request.
    if (int running = 0; !FResult && FHasResponse)
        curl_multi_perform(FChannel->Multi.get(), &running);
}

void TTransfer::Step() {
    int count = 0;
    if (curl_multi_perform(FChannel->Multi.get(), &count) != CURLM_OK)
        return Finish(ERROR_INTERNET_INTERNAL_ERROR);
    // No callback reports sent bytes, so a change in the upload count is what shows progress while
    // sending.
    if (const auto uploaded = GetInfo<curl_off_t>(FEasy.get(), CURLINFO_SIZE_UPLOAD_T); uploaded != FUploaded) {
        FUploaded = uploaded;
        FLastProgress = TClock::now();
    }
    // The channel carries one transfer at a time, so a message is about this one. Its result is
    // passed by value, as removing the handle makes the message invalid.
    if (const CURLMsg* message = curl_multi_info_read(FChannel->Multi.get(), &count))
        Complete(message->data.result);
}

void TTransfer::Wait() {
    milliseconds wait = cLongestWait;
    // Until it is connected, libcurl watches the time.
    const milliseconds limit = IsSent() || FHasResponse ? FReceiveTimeOut : FSendTimeOut;
    if (FConnected && limit.count() != 0) {
        // Rounds up, because 0.3 ms left would otherwise become 0 and count as a time-out too
        // early. With a limit of 30000 ms and the last progress 12000.4 ms ago, the wait is 18000
        // ms.
        wait = std::min(wait, std::chrono::ceil<milliseconds>(FLastProgress + limit - TClock::now()));
        if (wait.count() <= 0)
            return Finish(ERROR_INTERNET_TIMEOUT);
    }
    FCancellation.Wait(*FChannel, wait);
    FCancellation.Check();
}

void TTransfer::Complete(CURLcode result) {
    // The tunnel was refused for want of a logon. The caller gets this as a 407 response, not as
    // an error, and can answer it.
    if (result != CURLE_OK && GetInfo<long>(FEasy.get(), CURLINFO_HTTP_CONNECTCODE) == 407) {
        ReportProxyChallenge();
        return Finish(NO_ERROR);
    }
    const TErrorCode error = Explain(result);
    // A head with 401 or 407 does not set the flag by itself. When the transfer ends well without
    // a body, this is where that response becomes final.
    FHasResponse = FHasResponse || error == NO_ERROR;
    Finish(error);
}

// The order goes from the most exact reason to the least. libcurl reports a refusal by a callback
// as a plain write error, and a broken handshake as a general TLS error, so what was noted here
// comes first. A challenge left to the session has code 0 and counts as success. Even CURLE_OK
// fails if the head is incomplete or nothing but a 100 came.
TErrorCode TTransfer::Explain(CURLcode result) const {
    if (FRefusal || FDigestLeftToSession)
        return FRefusal;
    if (result == CURLE_OK)
        return FInHead || FResponse.GetStatus() < 101 ? ERROR_INTERNET_CONNECTION_ABORTED : NO_ERROR;
    if (FChannel->Tls.GetFailure())
        return FChannel->Tls.GetFailure();
    if (GetInfo<long>(FEasy.get(), CURLINFO_HTTP_CONNECTCODE) >= 300)
        return ERROR_INTERNET_CANNOT_CONNECT;
    return ErrorCodeOf(result);
}

/// A proxy that refuses a tunnel does not speak for the server, so its challenge is all that is passed on.
void TTransfer::ReportProxyChallenge() {
    constexpr std::pair<unsigned long, const char*> cSchemes[] = {{CURLAUTH_NTLM, "NTLM"},
                                                                  {CURLAUTH_NEGOTIATE, "Negotiate"},
                                                                  {CURLAUTH_DIGEST, "Digest"},
                                                                  {CURLAUTH_BASIC, "Basic"}};
    FResponse = {.FirstLine = "HTTP/1.1 407 Proxy Authentication Required"};
    // If the proxy offered Basic and NTLM, two headers result, NTLM first. They carry the bare
    // scheme names, without parameters such as a realm.
    for (const auto& [scheme, name] : cSchemes)
        if (GetInfo<unsigned long>(FEasy.get(), CURLINFO_PROXYAUTH_AVAIL) & scheme)
            FResponse.Headers.push_back({"Proxy-Authenticate", name});
    FHasResponse = true;
}

void TTransfer::Finish(TErrorCode result) noexcept {
    // The first outcome stands. This also protects the lines below, since the handle and the
    // channel are gone after the first call.
    if (FResult)
        return;
    FResult = result;
    // The handle has to leave the multi handle before it is freed, and before another request can
    // take the channel.
    curl_multi_remove_handle(FChannel->Multi.get(), FEasy.get());
    FEasy.reset();
    FConnection.ReturnChannel(std::move(FChannel));
}

void TTransfer::ReceiveHeader(std::string_view line) {
    // Counts all the heads of the transfer together, including interim ones, those of rejected
    // logons, and trailers.
    FHeaderBytes += line.size();
    Require(FHeaderBytes <= cMaxHeaderBytes, ERROR_HTTP_HEADER_SIZE_OVERFLOW);
    if (FHasResponse)
        return;  // a trailer
    if (!FInHead) {
        // Replaces the previous head, so when a 401 is followed by a 200, just the headers of the
        // 200 remain.
        FResponse = {.FirstLine = ReplaceAll(CvTrim(line), "\r", " ")};
        FInHead = true;
    } else if (!line.starts_with('\r') && !line.starts_with('\n')) {
        FResponse.Receive(line);
    } else {
        FInHead = false;
        // libcurl may yet answer a challenge. If it does not, the body or the end of the transfer tells.
        const int status = FResponse.GetStatus();
        if (status == 401)
            if (auto challenge = FindDigestChallenge(FResponse, "WWW-Authenticate")) {
                // libcurl would answer with the first count of the nonce, which other clients of the session may be
                // sending too; the session's answers have counts of their own. So the transfer ends here, with this
                // response, and the request answers again. libcurl's choice of NTLM stands.
                FDigestLeftToSession = FLibcurlAnswersDigest && !OffersNTLM(FResponse);
                FConnection.Session->KeepDigestChallenge(FOrigin, std::move(*challenge),
                                                         FLibcurlAnswersDigest && !FDigestLeftToSession);
                if (FDigestLeftToSession) {
                    FHasResponse = true;
                    // OnReceive catches this and makes libcurl stop. The code is 0, so
                    // FDigestLeftToSession is what tells Explain that the transfer was ended on
                    // purpose.
                    throw TFailure{NO_ERROR};
                }
            }
        // A 100 leaves the flag unset and the next head is awaited, a 200 or 404 sets it at once,
        // and a 401 or 407 stays open.
        FHasResponse = status >= 200 && status != 401 && status != 407;
    }
}

void TTransfer::ReceiveData(std::string_view data) {
    // Body data settles that the last head stands, even if it was a 401.
    FHasResponse = true;
    FData += data;
}

// libcurl is C code, so no exception may pass through it. The failure is kept in FRefusal, and the
// returned error makes libcurl end the transfer, after which Explain brings the code back. The
// ignored argument is the element size, which is 1 for these callbacks.
template <void (TTransfer::*Receive)(std::string_view)>
size_t TTransfer::OnReceive(char* data, size_t, size_t size, void* transfer) noexcept {
    TTransfer& self = *static_cast<TTransfer*>(transfer);
    try {
        // Each piece that arrives restarts the limit, so the receive time-out measures silence and
        // not the length of the whole response.
        self.FLastProgress = TClock::now();
        (self.*Receive)({data, size});
        return size;
    } catch (const TFailure& failure) {
        self.FRefusal = failure.Code;
    } catch (const std::bad_alloc&) {
        self.FRefusal = ERROR_NOT_ENOUGH_MEMORY;
    }
    return CURL_WRITEFUNC_ERROR;
}

}  // namespace corvane::httpclient
