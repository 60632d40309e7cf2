#include "fuzz/Site.h"

#include <sys/socket.h>

#include <algorithm>

#include "fuzz/Target.h"
#include "platform/httpapi/internal/Syntax.h"
#include "tests/support/Support.h"

namespace corvane::fuzz {
namespace {

bool IsHeaderLine(std::string_view line) {
    const TCut header = Cut(line, ": ");
    return header.Found && !header.Before.empty() && std::ranges::all_of(header.Before, httpapi::IsTokenChar) &&
           std::ranges::none_of(header.After, [](char c) { return httpapi::IsControl(c) && c != '\t'; });
}

}  // namespace

TReply TReply::Take(std::string_view& bytes, bool answersHead) {
    const TCut whole = Cut(bytes, "\r\n\r\n");
    Require(whole.Found && bytes.starts_with("HTTP/1.1 "), "a request gets a reply", bytes);
    TReply reply{TryStrToInt(bytes.substr(9, 3)).value_or(0), std::string(whole.Before)};
    Require(reply.Status >= 100, "a reply has a status", bytes);
    for (TCut line = Cut(reply.Head, "\r\n"); line.Found;) {
        line = Cut(line.After, "\r\n");
        Require(IsHeaderLine(line.Before), "a reply's headers are well-formed", bytes);
    }
    const size_t length = answersHead ? 0 : TryStrToInt<size_t>(reply.Header("Content-Length")).value_or(0);
    Require(length <= whole.After.size(), "a reply is as long as it says", bytes);
    reply.Body = whole.After.substr(0, length);
    bytes = whole.After.substr(length);
    return reply;
}

std::string_view TReply::Header(std::string_view name) const {
    return Cut(Cut(Head, Concat("\r\n", name, ": ")).After, "\r\n").Before;
}

TSite::TSite() : FPort(test::FreePort()), FFolder(std::make_unique<test::TTempDir>()) {}

TSite::~TSite() = default;

std::string TSite::Url() const {
    return Concat("http://127.0.0.1:", std::to_string(FPort), "/");
}

std::string TSite::Path(std::string_view name) const {
    return FFolder->Path(name);
}

std::string TSite::Write(std::string_view name, std::string_view content) const {
    return FFolder->Write(name, content);
}

TReply TSite::Ask(std::string_view methodAndTarget, std::string_view headers, std::string_view body) {
    if (!FConnection)
        FConnection = std::make_unique<test::TRawConnection>(FPort);
    FConnection->Send(Concat(methodAndTarget, " HTTP/1.1\r\nHost: 127.0.0.1:", std::to_string(FPort),
                             "\r\nContent-Length: ", std::to_string(body.size()), "\r\n", headers, "\r\n", body));
    const std::string text = FConnection->ReadHttpReply();
    std::string_view bytes = text;
    TReply reply = TReply::Take(bytes);
    // A reset leaves no socket in TIME_WAIT, of which a long run would have one for every port.
    if (reply.Header("Connection") == "close")
        std::exchange(FConnection, nullptr)->Reset();
    return reply;
}

std::string TSite::Converse(std::string_view bytes) const {
    test::TRawConnection connection(FPort);
    connection.Send(bytes);
    shutdown(connection.GetHandle(), SHUT_WR);
    return connection.ReadToEnd();
}

std::string AsHeaderValue(std::string_view text) {
    std::string value(text);
    std::ranges::replace_if(value, httpapi::IsControl, ' ');
    return value;
}

}  // namespace corvane::fuzz
