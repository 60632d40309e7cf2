#pragma once

// Describes C++ types to the type model. Only what is described can be called, read or sent.
//
// A class derives from TObject and names its base; a record is any copyable struct:
//
//   static void Describe(TCvTypeBuilder<TCalc, TDataModule>& type) {
//       type.Published("DivMod", &TCalc::DivMod, "a", "b", Out("remainder"))
//           .With(CvDocumentation("Summary", "Divide with remainder."));
//       type.Property("Precision", &TCalc::GetPrecision, &TCalc::SetPrecision).Default(2);
//       type.Event("OnTotal", &TCalc::OnTotal, "total");
//   }
//   static void Describe(TCvTypeBuilder<TOrder>& type) { type.Field("Id", &TOrder::Id); }
//
// An enumeration, or a record that cannot be changed, has a free function in its own namespace:
//
//   inline void Describe(TCvTypeBuilder<TStatus>& type) { type.Value("Open", Open).Value("Shipped", Shipped); }
//
// Numbers, bool, strings, TDateTime, Variant, TValue, streams and interfaces need no description, nor do std::vector,
// std::array and TCvSet of what has one, or std::optional of a number, string or date-time.

#include "platform/rtl/Component.h"
#include "platform/rtl/Reflection/Draft.h"
#include "platform/rtl/Reflection/Marshal.h"

namespace corvane {

class TStream;

/// Names a reference parameter that the caller does not send.
struct Out {
    explicit constexpr Out(std::string_view name) : Name(name) {}

    std::string_view Name;
};

/// Picks one of several overloads: `Overload<int(int, int)>(&TCalc::Add)`.
template <class Function, class Class>
constexpr auto Overload(Function Class::*method) {
    return method;
}

namespace detail {

template <class T>
constexpr TTypeSource SourceOf() {
    static_assert(cTravels<T>, "This type cannot travel: it needs a Describe function, or is of an unsupported kind.");
    if constexpr (cTravels<T>)
        return &TypeOf<TPlain<T>>;
    else
        return nullptr;
}

template <class T, class Name>
constexpr TParameterFacts ParameterOf(const Name& name) {
    if constexpr (std::same_as<Name, Out>) {
        static_assert(cIsOutput<T>, "An Out parameter must be a reference that is not const.");
        return {name.Name, SourceOf<T>(), {pfOut}};
    } else if constexpr (cIsOutput<T>) {
        return {name, SourceOf<T>(), {pfVar}};
    } else if constexpr (std::is_const_v<std::remove_reference_t<T>> || std::same_as<T, std::string_view>) {
        return {name, SourceOf<T>(), {pfConst}};
    } else {
        return {name, SourceOf<T>(), {}};
    }
}

// A remote call makes each argument, and sends the result. These checks name the method and the type in the compiler's
// note "In instantiation of ... [with Method = ...; Parameter = ...]", and the line that publishes it.

template <class Method, class Parameter>
constexpr bool CheckRemoteParameter() {
    static_assert(!std::same_as<std::decay_t<Parameter>, const char*> && !std::same_as<std::decay_t<Parameter>, char*>,
                  "A remote client cannot call a method that takes a character pointer (see Parameter): take a "
                  "std::string, or a std::string_view.");
    using T = TPlain<Parameter>;
    static_assert(!cIsStdArray<T>,
                  "A remote client cannot call a method that takes a std::array (see Parameter), or a value that holds "
                  "one: take a std::vector.");
    static_assert(!Interface<T>,
                  "A remote client cannot call a method that takes an interface (see Parameter), or a value that holds "
                  "one: no protocol makes one; take a class with a default constructor.");
    static_assert(!Object<T> || (std::is_default_constructible_v<T> && !std::derived_from<T, TComponent>) ||
                      std::same_as<T, TStream>,
                  "A remote client cannot call a method that takes a component, or an object without a default "
                  "constructor (see Parameter), or a value that holds one: no protocol makes one; give the class a "
                  "default constructor.");
    // What a parameter holds is made too: the elements of a vector, the value of an optional.
    if constexpr (cIs<T, std::vector> || cIs<T, std::optional>)
        return CheckRemoteParameter<Method, typename T::value_type>();
    return true;
}

template <class Method, class Result>
constexpr bool CheckRemoteResult() {
    static_assert(!cIsStdArray<TPlain<Result>>,
                  "A remote client cannot call a method that returns a std::array (see Result): return a std::vector.");
    return true;
}

template <class Method, class... Args>
constexpr bool CheckRemoteMethod(std::type_identity<void(Args...)>) {
    return (CheckRemoteParameter<Method, Args>() && ...) &&
           CheckRemoteResult<Method, typename TSignature<Method>::Result>();
}

template <std::derived_from<TCustomAttribute> Attribute>
std::shared_ptr<const TCustomAttribute> Keep(Attribute attribute) {
    TypeOf<Attribute>();
    return std::make_shared<const Attribute>(std::move(attribute));
}

}  // namespace detail

/// Whether attaching the attribute to a method offers it to remote clients, whatever its visibility. A library whose
/// attribute does says so by specializing this, so that such a method's signature is checked as a published one's.
template <class Attribute>
inline constexpr bool cOffersToRemoteClients = false;

/// A method or an event that has just been described.
class TCvMemberBuilder : detail::TMemberDraft {
public:
    explicit TCvMemberBuilder(TRttiMember& member, TRttiProperty* event = nullptr) : TMemberDraft(member, event) {}

    template <class... Attributes>
    TCvMemberBuilder& With(Attributes... attributes) {
        (AddAttribute(detail::Keep(std::move(attributes))), ...);
        return *this;
    }
};

/// A public method that has just been described: an attribute that offers it to remote clients checks its signature.
template <class Method>
class TCvPublicMethodBuilder : public TCvMemberBuilder {
public:
    using TCvMemberBuilder::TCvMemberBuilder;

    template <class... Attributes>
    TCvPublicMethodBuilder& With(Attributes... attributes) {
        if constexpr ((cOffersToRemoteClients<Attributes> || ...))
            static_assert(detail::CheckRemoteMethod<Method>(typename detail::TSignature<Method>::Parameters()));
        TCvMemberBuilder::With(std::move(attributes)...);
        return *this;
    }
};

/// A property or a field of type `T` that has just been described.
template <class T>
class TCvPropertyBuilder : detail::TMemberDraft {
public:
    explicit TCvPropertyBuilder(TRttiProperty& property) : TMemberDraft(property, &property) {}

    template <class... Attributes>
    TCvPropertyBuilder& With(Attributes... attributes) {
        (AddAttribute(detail::Keep(std::move(attributes))), ...);
        return *this;
    }
    /// The value after construction, which form streaming leaves out.
    TCvPropertyBuilder& Default(T value) {
        SetDefault(TValue(std::move(value)));
        return *this;
    }
    /// Form streaming reads it, but never writes it: for passwords.
    TCvPropertyBuilder& NotStored() {
        SetNotStored();
        return *this;
    }
    /// Properties are published and fields public, unless this says otherwise.
    TCvPropertyBuilder& Visibility(TMemberVisibility visibility) {
        SetVisibility(visibility);
        return *this;
    }
};

template <class T, class Base>
class TCvTypeBuilder {
public:
    explicit TCvTypeBuilder(detail::TTypeDraft& draft) : FDraft(draft) {}

    /// By default the C++ name.
    TCvTypeBuilder& Name(std::string_view name) {
        FDraft.SetName(name);
        return *this;
    }
    /// By default the C++ namespace.
    TCvTypeBuilder& Unit(std::string_view name) {
        FDraft.SetUnitName(name);
        return *this;
    }
    /// For a class that travels as a built-in XML Schema type. Its descendants do, too.
    TCvTypeBuilder& SchemaDataType(TCvSchemaDataType type) {
        FDraft.SetSchemaDataType(type);
        return *this;
    }
    template <class... Attributes>
    TCvTypeBuilder& With(Attributes... attributes) {
        (FDraft.AddAttribute(detail::Keep(std::move(attributes))), ...);
        return *this;
    }

    /// A value of an enumeration.
    template <std::same_as<T> Enum>
        requires std::is_enum_v<Enum>
    TCvTypeBuilder& Value(std::string_view name, Enum value) {
        FDraft.AddEnumValue(name, static_cast<std::int64_t>(value));
        return *this;
    }

    /// A method that remote clients may call, with a name for each of its parameters.
    ///
    /// An object that it returns in a smart pointer is freed after the reply; one returned by plain pointer or
    /// reference stays its owner's. An object that it receives lives for the call, unless taken by std::shared_ptr.
    /// What no protocol can carry does not compile: a std::array parameter or result, a character pointer, an
    /// interface parameter, and an object parameter of a class without a default constructor, also inside a vector,
    /// an optional or a shared pointer.
    template <class Method, class... Names>
    TCvMemberBuilder Published(std::string_view name, Method method, const Names&... parameterNames) {
        static_assert(detail::CheckRemoteMethod<Method>(typename detail::TSignature<Method>::Parameters()));
        return TCvMemberBuilder(
            AddMethod(name, mvPublished, method, typename detail::TSignature<Method>::Parameters(), parameterNames...));
    }
    /// A method that remote clients may call only if an attribute says so, or it is a published property's accessor.
    /// Its signature is checked as a published method's once such an attribute is attached with `With`.
    template <class Method, class... Names>
    TCvPublicMethodBuilder<Method> Public(std::string_view name, Method method, const Names&... parameterNames) {
        return TCvPublicMethodBuilder<Method>(
            AddMethod(name, mvPublic, method, typename detail::TSignature<Method>::Parameters(), parameterNames...));
    }

    /// A published property that is a data member, or a read-only one that has a getter.
    template <class Accessor>
    auto Property(std::string_view name, Accessor accessor) {
        return TCvPropertyBuilder<TRead<Accessor>>(
            FDraft.AddProperty(name, detail::SourceOf<TRead<Accessor>>(), Getter(accessor), MemberSetter(accessor)));
    }
    /// A published property with a getter and a setter: member functions, or functions that take the object first.
    template <class Get, class Set>
    auto Property(std::string_view name, Get get, Set set) {
        const auto write = [set](void* instance, TValue& value) {
            std::invoke(set, Self(instance), detail::Take<TRead<Get>>(value));
        };
        return TCvPropertyBuilder<TRead<Get>>(
            FDraft.AddProperty(name, detail::SourceOf<TRead<Get>>(), Getter(get), write));
    }

    template <class Member, class Class>
    auto Field(std::string_view name, Member Class::*member) {
        static_assert(!std::is_function_v<Member>, "A field is a data member.");
        // In the platform's ABI a pointer to a data member is its offset.
        const auto offset = __builtin_bit_cast(size_t, static_cast<Member T::*>(member));
        return TCvPropertyBuilder<std::remove_cv_t<Member>>(
            FDraft.AddField(name, detail::SourceOf<Member>(), Getter(member), MemberSetter(member), offset));
    }

    /// An event that clients can subscribe to, with a name for each of its parameters.
    template <class Class, class... Args, class... Names>
    TCvMemberBuilder Event(std::string_view name, std::function<void(Args...)> Class::*,
                           const Names&... parameterNames) {
        static_assert(sizeof...(Names) == sizeof...(Args), "Give exactly one name for each parameter of the event.");
        TRttiProperty& event = FDraft.AddEvent(name, {detail::ParameterOf<Args>(parameterNames)...});
        return TCvMemberBuilder(event, &event);
    }

private:
    template <class Accessor>
    using TRead = std::remove_cvref_t<std::invoke_result_t<Accessor, T&>>;

    static T& Self(void* instance) {
        if constexpr (detail::Object<T>)
            return static_cast<T&>(*static_cast<TObject*>(instance));
        else
            return *static_cast<T*>(instance);
    }

    template <class Accessor>
    static TRttiProperty::TGetter Getter(Accessor accessor) {
        return [accessor](void* instance) {
            if constexpr (std::is_member_object_pointer_v<Accessor>)
                return detail::Peek(Self(instance).*accessor);
            else
                return TValue(std::invoke(accessor, Self(instance)));
        };
    }

    /// A nested object, and one behind a std::unique_ptr, is filled in place and never replaced.
    template <class Accessor>
    static TRttiProperty::TSetter MemberSetter(Accessor accessor) {
        using Member = TRead<Accessor>;
        if constexpr (!std::is_member_object_pointer_v<Accessor> || detail::Referent<Member> ||
                      detail::cIs<Member, std::unique_ptr> ||
                      std::is_const_v<std::remove_reference_t<std::invoke_result_t<Accessor, T&>>>) {
            return nullptr;
        } else {
            static_assert(!detail::Text<Member> || std::derived_from<Member, std::string>,
                          "A data member that can be written must own its text.");
            return
                [accessor](void* instance, TValue& value) { Self(instance).*accessor = detail::Take<Member>(value); };
        }
    }

    template <class Method, class... Args, class... Names>
    TRttiMember& AddMethod(std::string_view name, TMemberVisibility visibility, Method method,
                           std::type_identity<void(Args...)>, const Names&... parameterNames) {
        static_assert(detail::Object<T>, "Only a class that derives from TObject has methods.");
        static_assert(sizeof...(Names) == sizeof...(Args), "Give exactly one name for each parameter of the method.");
        using Result = typename detail::TSignature<Method>::Result;
        TTypeSource returnType = nullptr;
        if constexpr (!std::is_void_v<Result>)
            returnType = detail::SourceOf<Result>();
        return FDraft.AddMethod(name, visibility, returnType, {detail::ParameterOf<Args>(parameterNames)...}, method,
                                &detail::CallMethod<T, Method, Args...>);
    }

    detail::TTypeDraft& FDraft;
};

namespace detail {

template <class T>
constexpr TCvDataKind DataKindOf() {
    if constexpr (std::same_as<T, bool>)
        return dkBoolean;
    else if constexpr (std::same_as<T, char>)
        return dkChar;
    else if constexpr (std::integral<T>)
        return static_cast<TCvDataKind>(dkInt8 + 2 * __builtin_ctz(sizeof(T)) + (std::is_signed_v<T> ? 0 : 1));
    else if constexpr (std::floating_point<T>)
        return sizeof(T) == sizeof(float) ? dkSingle : dkDouble;
    else if constexpr (std::same_as<T, TDateTime>)
        return dkDateTime;
    else if constexpr (std::same_as<T, Variant>)
        return dkVariant;
    else if constexpr (Text<T>)
        return dkString;
    else if constexpr (std::is_enum_v<T>)
        return dkEnumeration;
    else if constexpr (cIs<T, TCvSet>)
        return dkSet;
    else if constexpr (cIsStdArray<T>)
        return dkArray;
    else if constexpr (cIs<T, std::vector>)
        return dkDynArray;
    else
        return Object<T> ? dkClass : Interface<T> ? dkInterface : dkRecord;
}

template <class T>
TTypeFacts FactsOf() {
    TTypeFacts facts{&typeid(T), DataKindOf<T>(), &cOps<T>};
    if constexpr (cIs<T, TCvSet>)
        facts.ElementType = []<class Enum>(TCvSet<Enum>) { return SourceOf<Enum>(); }(T());
    else if constexpr (cIs<T, std::vector> || cIsStdArray<T> || cIs<T, std::optional>)
        facts.ElementType = SourceOf<typename T::value_type>();
    if constexpr (cIsStdArray<T>)
        facts.ElementCount = std::tuple_size_v<T>;

    if constexpr (std::derived_from<T, TComponent>) {
        if constexpr (std::is_constructible_v<T, TComponent*>)
            facts.CreateComponent = [](TComponent& owner) -> TComponent& { return owner.CreateComponent<T>(); };
    } else if constexpr (Object<T> && std::is_default_constructible_v<T>) {
        facts.CreateObject = [] { return TValue(std::make_shared<T>()); };
    }
    return facts;
}

/// `Declarer` is the class whose Describe function `T` has: itself, or the ancestor that it inherits it from.
template <class T, class Declarer, class Base>
const TCvTypeInfo& DescribeClass(void (*describe)(TCvTypeBuilder<Declarer, Base>&)) {
    TTypeFacts facts = FactsOf<T>();
    if constexpr (!std::same_as<T, Declarer>) {
        facts.BaseType = SourceOf<Declarer>();
    } else if constexpr (!std::same_as<T, TObject>) {
        static_assert(std::derived_from<T, Base> && !std::same_as<T, Base>,
                      "A class is described with its base class: TCvTypeBuilder<TDerived, TBase>.");
        facts.BaseType = SourceOf<Base>();
    }
    TTypeDraft draft(facts);
    if constexpr (std::same_as<T, Declarer>) {
        TCvTypeBuilder<T, Base> builder(draft);
        describe(builder);
    }
    return draft.Publish();
}

template <class T>
const TCvTypeInfo& DescribeType() {
    if constexpr (Object<T>) {
        return DescribeClass<T>(&T::Describe);
    } else {
        TTypeDraft draft(FactsOf<T>());
        if constexpr (DescribedInside<T>) {
            TCvTypeBuilder<T> builder(draft);
            T::Describe(builder);
        } else if constexpr (DescribedOutside<T>) {
            TCvTypeBuilder<T> builder(draft);
            Describe(builder);
        }
        return draft.Publish();
    }
}

}  // namespace detail

template <class T>
inline const TCvTypeInfo& TypeOf() {
    if constexpr (std::same_as<T, detail::TPlain<T>> && detail::cTravels<T>) {
        static const TCvTypeInfo& type = detail::DescribeType<T>();
        return type;
    } else {
        return detail::SourceOf<T>()();
    }
}

// The common types are described once, in the library, which saves every user's file from compiling them. Finding
// their descriptions stays inline: calls ask for them all the time.
extern template const TCvTypeInfo& detail::DescribeType<bool>();
extern template const TCvTypeInfo& detail::DescribeType<std::int32_t>();
extern template const TCvTypeInfo& detail::DescribeType<std::int64_t>();
extern template const TCvTypeInfo& detail::DescribeType<double>();
extern template const TCvTypeInfo& detail::DescribeType<std::string>();
extern template const TCvTypeInfo& detail::DescribeType<TDateTime>();
extern template const TCvTypeInfo& detail::DescribeType<Variant>();
extern template const TCvTypeInfo& detail::DescribeType<TValue>();
extern template const TCvTypeInfo& detail::DescribeType<TObject>();
extern template const TCvTypeInfo& detail::DescribeType<TCustomAttribute>();
extern template const TCvTypeInfo& detail::DescribeType<TPersistent>();
extern template const TCvTypeInfo& detail::DescribeType<TComponent>();
extern template const TCvTypeInfo& detail::DescribeType<TDataModule>();

/// Makes a class known by name, and to `ClassInfo`, before anything else has used it. A descendant that is only ever
/// handled through a pointer to its base needs this.
template <class T>
const TCvTypeInfo& RegisterClass() {
    return TypeOf<T>();
}

}  // namespace corvane
