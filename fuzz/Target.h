#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace corvane::fuzz {

/// Hands one input to the code under test, and raises when that breaks a promise. It owns the servers that it needs.
using TRun = std::function<void(std::string_view input)>;

struct TTarget {
    /// Also names its folder in corpus/ and its file in dictionaries/.
    std::string_view Name;
    TRun (*Start)();
};

std::span<const TTarget> Targets();

/// Raises, with the promise and the evidence, unless the promise is kept.
void Require(bool kept, std::string_view promise, std::string_view evidence = {});

/// Starts a target that is an object with a `Run` function.
template <class Target>
TRun Start() {
    return std::bind_front(&Target::Run, std::make_shared<Target>());
}

TRun StartAuthorization();
TRun StartConnection();
TRun StartCookies();
TRun StartIncludes();
TRun StartJSON();
TRun StartParser();
TRun StartPipe();
TRun StartSOAP();
TRun StartUrl();

}  // namespace corvane::fuzz
