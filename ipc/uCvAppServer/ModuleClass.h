#pragma once

#include <concepts>
#include <typeinfo>

#include "platform/rtl/Reflection.h"

namespace corvane {
namespace detail {

template <class T, class Declarer, class Base>
constexpr bool IsDeclaredBy(void (*)(TCvTypeBuilder<Declarer, Base>&)) {
    return std::same_as<T, Declarer>;
}

/// Whether the class has a Describe function of its own, rather than one that it inherits.
template <class T>
inline constexpr bool cDescribesItself = IsDeclaredBy<T>(&T::Describe);

/// Its warning names the class in `Module = ...`.
template <class Module>
[[deprecated(
    "This module's class has no Describe function of its own, or its name is misspelt, so it publishes only "
    "what its base class does: give it one, an empty one if that is what it means to publish.")]] constexpr void
ModuleClassWithoutDescribe() {}

/// Logs the same as the module is made.
void ReportModuleClassWithoutDescribe(const std::type_info& moduleClass, const std::type_info& describedBase);

template <class T, class Declarer, class Base>
const std::type_info& DeclarerOf(void (*)(TCvTypeBuilder<Declarer, Base>&)) {
    return typeid(Declarer);
}

}  // namespace detail

/// Describes the class of a module's instance, and says, in the compiler and in the log, when it has no Describe
/// function of its own: then every call of a method that it means to publish fails.
template <std::derived_from<TComponent> Instance>
void RegisterModuleClass() {
    RegisterClass<Instance>();
    if constexpr (!detail::cDescribesItself<Instance>) {
        detail::ModuleClassWithoutDescribe<Instance>();
        detail::ReportModuleClassWithoutDescribe(typeid(Instance), detail::DeclarerOf<Instance>(&Instance::Describe));
    }
}

}  // namespace corvane
