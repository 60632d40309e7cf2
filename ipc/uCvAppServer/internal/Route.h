#pragma once

#include <string_view>

#include "platform/rtl/Text.h"

namespace corvane {

/// The pieces of a request's path; the examples are those of "/root/json/Orders/Get/17/x". They point into the path.
struct TRoute {
    /// A path outside the root is split as if its first segment were the root.
    constexpr TRoute(std::string_view path, std::string_view root) : InRoot(path.starts_with(root)) {
        const std::string_view rest =
            InRoot || StartsText(path, root) ? path.substr(root.size()) : Cut(Cut(path, "/").After, "/").After;
        const TCut first = Cut(rest, "/");
        Protocol = first.Found ? first.Before : std::string_view();
        Tail = first.Found ? first.After : rest;

        const TCut second = Cut(Tail, "/");
        const TCut third = Cut(second.After, "/");
        HasModule = second.Found;
        Module = HasModule ? second.Before : std::string_view();
        Method = HasModule ? third.Before : Tail;
        Arguments = IsFile() ? std::string_view() : third.After;
        WithoutArguments = path.substr(0, path.size() - Arguments.size());
    }

    constexpr bool IsFile() const { return Protocol.starts_with('h'); }
    /// The module that a SOAP path names, without the document's extension: "Orders" of "soap/Orders.asmx",
    /// "soap/Orders.xsd" and "soap/Orders/x".
    constexpr std::string_view ServiceModule() const { return Cut(Tail, Contains(Tail, ".") ? "." : "/").Before; }

    bool InRoot;
    /// "json"; empty when no slash follows the first segment.
    std::string_view Protocol;
    /// "Orders/Get/17/x"
    std::string_view Tail;
    /// False when the tail is just the name of a method.
    bool HasModule = false;
    std::string_view Module;
    std::string_view Method;
    /// "17/x"
    std::string_view Arguments;
    /// "/root/json/Orders/Get/"
    std::string_view WithoutArguments;
};

}  // namespace corvane
