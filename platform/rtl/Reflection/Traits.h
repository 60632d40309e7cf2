#pragma once

// Sorts C++ types into the kinds of the type model.

#include <array>
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Variant.h"

namespace corvane {

class TValue;

/// Text that is XML already, and is not escaped again in a SOAP reply.
struct CvXMLString : std::string {
    using std::string::string;
    CvXMLString(std::string text) : std::string(std::move(text)) {}
};

/// Text that is JSON: a parameter of this type receives its member unparsed.
struct CvJSONString : std::string {
    using std::string::string;
    CvJSONString(std::string text) : std::string(std::move(text)) {}
};

using TXsString = std::optional<std::string>;

namespace detail {

template <class T, template <class...> class Template>
inline constexpr bool cIs = false;
template <template <class...> class Template, class... Args>
inline constexpr bool cIs<Template<Args...>, Template> = true;

template <class T>
inline constexpr bool cIsStdArray = false;
template <class T, size_t N>
inline constexpr bool cIsStdArray<std::array<T, N>> = true;

template <class T>
concept Object = std::derived_from<T, TObject>;
template <class T>
concept Interface = std::derived_from<T, IInterface> && !Object<T>;
template <class T>
concept Referent = Object<T> || Interface<T>;

template <class T>
concept DescribedInside = requires(TCvTypeBuilder<T>& type) { T::Describe(type); };
template <class T>
concept DescribedOutside = requires(TCvTypeBuilder<T>& type) { Describe(type); };

template <class T>
concept Text = std::derived_from<T, std::string> || std::same_as<T, std::string_view> || std::same_as<T, const char*> ||
               std::same_as<T, char*>;

template <class T>
concept Number = (std::integral<T> && sizeof(T) <= 8) || std::same_as<T, float> || std::same_as<T, double>;

/// Strips what only says how a value is passed or held.
template <class T>
auto Plain() {
    if constexpr (Text<T> && !std::derived_from<T, std::string>)
        return std::type_identity<std::string>();
    else if constexpr (std::is_pointer_v<T> || cIs<T, std::shared_ptr> || cIs<T, std::unique_ptr>) {
        using Pointee = std::remove_cv_t<typename std::pointer_traits<T>::element_type>;
        return std::type_identity<std::conditional_t<Referent<Pointee>, Pointee, void>>();
    } else
        return std::type_identity<T>();
}
template <class T>
using TPlain = typename decltype(Plain<std::decay_t<T>>())::type;

/// What a TValue keeps for a plain type.
template <class T>
using TStored = std::conditional_t<Object<T>, std::shared_ptr<TObject>,
                                   std::conditional_t<Interface<T>, std::shared_ptr<IInterface>, T>>;

template <class Given>
constexpr bool Travels() {
    using T = TPlain<Given>;
    if constexpr (std::is_void_v<T>)
        return false;
    else if constexpr (cIs<T, std::vector> || cIsStdArray<T>) {
        // Objects in an array are held by std::shared_ptr, so that the array can be copied and owns them.
        using Element = typename T::value_type;
        return Travels<Element>() &&
               (Referent<TPlain<Element>> ? cIs<Element, std::shared_ptr> : std::same_as<TPlain<Element>, Element>);
    } else if constexpr (cIs<T, std::optional>) {
        using Element = typename T::value_type;
        return Number<Element> || std::same_as<Element, std::string> || std::same_as<Element, TDateTime>;
    } else if constexpr (cIs<T, TCvSet>)
        return []<class Enum>(TCvSet<Enum>*) { return DescribedOutside<Enum>; }(static_cast<T*>(nullptr));
    else if constexpr (Number<T> || std::same_as<T, TValue> || std::same_as<T, Variant> || std::same_as<T, TDateTime>)
        return true;
    else
        return Text<T> || Referent<T> || DescribedInside<T> || DescribedOutside<T>;
}

/// Whether the type model can represent the type.
template <class T>
inline constexpr bool cTravels = Travels<T>();

/// How to handle the stored form of one type.
struct TValueOps {
    size_t Size;
    void (*Construct)(void* place);
    void (*Copy)(void* place, const void* source);
    /// Null for a type that is never kept inside a TValue.
    void (*Move)(void* place, void* source) noexcept;
    void (*Destroy)(void* value) noexcept;
    /// A copy of its bytes is a move, and nothing need be done to destroy it: numbers, characters, enumerations, sets.
    bool IsTrivial;

    // Integers, characters, Booleans, enumerations and sets.
    std::int64_t (*GetOrdinal)(const void* value);
    void (*SetOrdinal)(void* value, std::int64_t ordinal);

    // Interfaces.
    bool (*Implements)(IInterface* object);

    // Arrays and nullable types. The element has been cast already.
    size_t (*Length)(const void* array);
    TValue (*Peek)(const void* array, size_t index);
    void (*Set)(void* array, size_t index, TValue& element);
    void (*Append)(void* array, TValue& element);
};

}  // namespace detail
}  // namespace corvane
