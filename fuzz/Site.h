#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::test {
class TRawConnection;
class TTempDir;
}  // namespace corvane::test

namespace corvane::fuzz {

struct TReply {
    /// Takes a reply off the front of the bytes, and requires it to be whole and well-formed.
    static TReply Take(std::string_view& bytes, bool answersHead = false);

    /// The value of the first header of that name; empty when there is none.
    std::string_view Header(std::string_view name) const;

    int Status = 0;
    std::string Head;
    std::string Body;
};

/// A free port of the loopback address and a folder, for a target's server, and a client of that server.
class TSite {
public:
    TSite();
    ~TSite();

    /// The server's binding.
    std::string Url() const;
    /// Without a name, the folder itself.
    std::string Path(std::string_view name = {}) const;
    /// Writes a file into the folder and returns its path.
    std::string Write(std::string_view name, std::string_view content) const;

    /// Makes one request, other than HEAD, on a connection that is kept. `headers` are whole lines.
    TReply Ask(std::string_view methodAndTarget, std::string_view headers = {}, std::string_view body = {});
    /// Sends the bytes as all that a new connection has to say, and returns all that comes back.
    std::string Converse(std::string_view bytes) const;

private:
    std::uint16_t FPort;
    std::unique_ptr<test::TTempDir> FFolder;
    std::unique_ptr<test::TRawConnection> FConnection;
};

/// The text with a space for each control character, which would have the request refused before anybody reads it.
std::string AsHeaderValue(std::string_view text);

}  // namespace corvane::fuzz
