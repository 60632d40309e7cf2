#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "network/uCvHTTPServer.h"
#include "platform/common/Logging.h"

namespace example {

using namespace corvane;

inline constexpr std::string_view cUsage = R"(Usage: orders-server [OPTION]...

  --bind URL          serve this URL prefix; may be repeated (default: http://localhost:8080/localserver/)
  --users FILE        lines "name:role:hash", where hash is the MD5 of "name:Corvane:password"
                      (default: the user "demo" with a random password)
  --web-root DIR      serve the files in this folder below html/
  --resource-dir DIR  serve the zip archives *.rsc in this folder below html/
  --log-level LEVEL   debug, info, warning (default), error or off; the log goes to standard error
  --help              show this text
)";

using TUsers = std::map<std::string, TCvStoredPassword, std::less<>>;

struct TSettings {
    /// Raises EInvalidArgument for a bad option or users file.
    explicit TSettings(std::span<char* const> arguments);

    TStringList Bindings;
    std::optional<TUsers> Users;
    std::string WebRoot;
    std::string ResourceDir;
    TCvLogLevel LogLevel = llWarning;
    bool Help = false;
};

}  // namespace example
