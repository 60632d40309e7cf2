/*
 * Finds readable type names for exceptions through the C++ ABI, falling back to the raw name when
 * demangling fails.
 */
#include "platform/rtl/Exception.h"

#include <cxxabi.h>

#include <cstdlib>

namespace corvane {

std::string Exception::ClassName() const {
    return ClassNameOf(typeid(*this));
}

ENonStandardException::ENonStandardException()
    : Exception([] {
          const std::type_info* thrown = abi::__cxa_current_exception_type();
          return "A value of type " + (thrown ? QualifiedNameOf(*thrown) : std::string("unknown")) +
                 " was thrown, which is no exception";
      }()) {}

std::string QualifiedNameOf(const std::type_info& type) {
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr),
                                                           &std::free);
    return name ? name.get() : type.name();
}

std::string ClassNameOf(const std::type_info& type) {
    const std::string name = QualifiedNameOf(type);
    // The search for the last "::" starts at the first '<', so scopes within template arguments do
    // not count: "a::TList<b::TItem>" gives "TList<b::TItem>". Without a '<' it starts at the end.
    const size_t scope = name.rfind("::", name.find('<'));
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

}  // namespace corvane
