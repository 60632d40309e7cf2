#pragma once

// Turns a remote call into a call of a module's method, and holds the attributes that say who may call what.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/Objects.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Value.h"
#include "platform/xml/Deserializer.h"

namespace corvane {

enum TCvInvokableMethodType : std::uint8_t { invSOAP, invJSON, invREST };
using TCvInvokableMethodTypes = TCvSet<TCvInvokableMethodType>;
enum TCvInvokableMethodAccess : std::uint8_t { invAnonymous, invAuthenticated };
enum TCvInvokableMethodHeaderDirection : std::uint8_t { shdIn, shdOut, shdInOut, shdFault };

void Describe(TCvTypeBuilder<TCvInvokableMethodType>& type);
void Describe(TCvTypeBuilder<TCvInvokableMethodAccess>& type);
void Describe(TCvTypeBuilder<TCvInvokableMethodHeaderDirection>& type);

/// `TCvSessionHeader` or a descendant.
using TCvSessionHeaderClass = TClass;

/// Set these at start-up, before a module is registered; they are read without a lock.
/// The protocols of a `CvInvokableMethod` that names none: all three.
extern TCvInvokableMethodTypes DefInvokableBy;
/// The access of a member that names none: anonymous.
extern TCvInvokableMethodAccess DevAccess;
/// The header of a method that names none: `TCvSessionHeader`.
extern TCvSessionHeaderClass DefSessionHeaderClass;

/// Says through which protocols, and by whom, a method or a property may be called, whatever its visibility.
class CvInvokableMethod : public TCustomAttribute {
public:
    // A template, so that an enumerator or a pair of braces is never taken for the flag.
    template <std::same_as<bool> Flag>
    explicit CvInvokableMethod(Flag sessionRequired) : CvInvokableMethod(DefInvokableBy, DevAccess, sessionRequired) {}
    CvInvokableMethod(TCvInvokableMethodAccess access, bool sessionRequired)
        : CvInvokableMethod(DefInvokableBy, access, sessionRequired) {}
    template <std::same_as<bool> Flag>
    CvInvokableMethod(TCvInvokableMethodTypes invokableBy, Flag sessionRequired)
        : CvInvokableMethod(invokableBy, DevAccess, sessionRequired) {}
    /// Keeps `{}` from meaning `invAnonymous` where no protocol is meant.
    CvInvokableMethod(std::initializer_list<TCvInvokableMethodType> invokableBy,
                      std::same_as<bool> auto sessionRequired)
        : CvInvokableMethod(invokableBy, DevAccess, sessionRequired) {}
    CvInvokableMethod(TCvInvokableMethodTypes invokableBy, TCvInvokableMethodAccess access, bool sessionRequired)
        : FInvokableBy(invokableBy), FAccess(access), FSessionRequired(sessionRequired) {}

    TCvInvokableMethodTypes GetInvokableBy() const { return FInvokableBy; }
    TCvInvokableMethodAccess GetAccess() const { return FAccess; }
    /// Is reported in the service description, and not enforced.
    bool GetSessionRequired() const { return FSessionRequired; }

private:
    TCvInvokableMethodTypes FInvokableBy;
    TCvInvokableMethodAccess FAccess;
    bool FSessionRequired;
};

template <>
inline constexpr bool cOffersToRemoteClients<CvInvokableMethod> = true;

/// On a class: makes it a header class. On a method: names the class of its header.
class CvInvokableMethodHeader : public TCustomAttribute {
public:
    explicit CvInvokableMethodHeader(TCvInvokableMethodHeaderDirection direction) : FDirection(direction) {}
    CvInvokableMethodHeader(const TCvTypeInfo& headerClass, TCvInvokableMethodHeaderDirection direction)
        : FDirection(direction), FHeaderClass(&headerClass) {}

    TCvInvokableMethodHeaderDirection GetDirection() const { return FDirection; }
    TClass GetHeaderClass() const { return FHeaderClass; }
    /// Its qualified name; empty when there is none.
    std::string GetHeaderClassName() const;

    /// Descriptions carry both values.
    static void Describe(TCvTypeBuilder<CvInvokableMethodHeader, TCustomAttribute>& type);

private:
    TCvInvokableMethodHeaderDirection FDirection;
    TClass FHeaderClass = nullptr;
};

/// The base of what a request carries beside its arguments. A method receives it through a parameter of its class.
class TCvInvokableMethodHeader : public TObject {
public:
    static void Describe(TCvTypeBuilder<TCvInvokableMethodHeader, TObject>& type);
};

class TCvSessionHeader : public TCvInvokableMethodHeader {
public:
    std::string SessionId;
    std::string UserName;

    static void Describe(TCvTypeBuilder<TCvSessionHeader, TCvInvokableMethodHeader>& type);
};

/// The first header attribute of a type, a method, or a parameter's class; null when there is none.
const CvInvokableMethodHeader* CvGetHeaderAttribute(const TRttiObject& typeOrMethod);
const CvInvokableMethodHeader* CvGetHeaderAttribute(const TRttiParameter& parameter);
bool IsMethodHeaderParam(const TRttiParameter& parameter);
bool IsSessionHeaderParam(const TRttiParameter& parameter);
/// The session header class that one of the member's attributes names; null when none does.
TCvSessionHeaderClass CvGetSessionHeaderClass(const TRttiMember& member);
inline bool HasSessionHeaderAttribute(const TRttiMember& member) {
    return CvGetSessionHeaderClass(member) != nullptr;
}

/// Whether a protocol may call a member of a module's class. With `CvInvokableMethod` attributes one of them must
/// name the protocol; without, the member must be published. An unpublished `GetX` or `SetX` without an attribute
/// follows the property `X`. Never callable are events, a component's `Name` and `Tag`, and a server's properties.
bool CvCanInvoke(const TCvTypeInfo& moduleType, const TRttiMethod& method, TCvInvokableMethodType protocol);
bool CvCanInvoke(const TCvTypeInfo& moduleType, const TRttiProperty& property, TCvInvokableMethodType protocol);

/// As the member's first `CvInvokableMethod` says, or that of the property that it follows, or else `DevAccess`.
TCvInvokableMethodAccess CvGetAccess(const TCvTypeInfo& moduleType, const TRttiMember& member);
inline TCvInvokableMethodAccess CvGetAccess(const TRttiMember& member) {
    return CvGetAccess(member.GetParent(), member);
}

/// What a search for a name found: a method, a property, or neither.
struct TCvModuleMember {
    const TRttiMethod* Method = nullptr;
    const TRttiProperty* Property = nullptr;
    bool IsInvokable = false;

    bool Exists() const { return Method || Property; }
};

/// Serves one call, on one thread: a protocol's `Initialize` reads the request, the caller checks the header and the
/// access, and `Invoke` makes the call. The arguments, the header and the result live as long as the invoker.
class TCvInvoker : public TCvObject {
public:
    TCvInvoker(TComponent& module, std::string moduleName);
    TCvInvoker(const TCvInvoker&) = delete;
    TCvInvoker& operator=(const TCvInvoker&) = delete;

    virtual TCvInvokableMethodType GetInvokeType() const = 0;
    TComponent& GetModule() const { return FModule; }
    const std::string& GetModuleName() const { return FModuleName; }

    /// The first invokable method of that name, ignoring case, or else such a property, or else a member of that name
    /// that is not invokable.
    TCvModuleMember FindMember(std::string_view name) const;

    /// Finds the member, unless it is given, and gives each argument its empty value and the call its header. Raises
    /// Exception when there is no such member, it is not invokable, or a parameter is of a type that cannot be sent.
    void Initialize(std::string_view methodOrPropertyName, const TCvModuleMember& member = {});

    // After `Initialize`:

    /// As the request spelled it.
    const std::string& GetMethodOrPropertyName() const { return FMethodOrPropertyName; }
    TCvInvokableMethodAccess GetAccess() const;
    TObject& GetMethodHeader() const { return *FMethodHeader.AsObject(); }
    /// None for a property.
    std::span<const TRttiParameter> GetParameters() const;
    size_t ArgumentCount() const { return FArgs.size(); }
    const TValue& GetArgument(size_t index) const { return FArgs.at(index); }
    void SetArgument(size_t index, TValue value) { FArgs.at(index) = std::move(value); }
    /// The index of the parameter of that name, ignoring case, which has all of those flags.
    std::optional<size_t> FindArgument(std::string_view name, TParamFlags flags = {}) const;
    TCvObjectList& GetCreatedObjects() { return FCreatedObjects; }

    /// Calls the method or reads the property, and lets the protocol write its reply. Afterwards var and out
    /// arguments hold their new values. What the method raises passes through.
    const TValue& Invoke();

protected:
    /// Makes the call. A protocol writes its reply after the inherited one has returned.
    virtual void DoInvoke(TValue& result);

    /// Null for a method that returns nothing.
    const TCvTypeInfo* GetResultType() const;
    const TCvModuleMember& GetMember() const { return FMember; }

    /// Calls `visit(name, value)` for each var and out parameter.
    template <class Visit>
    void ForEachOutput(Visit visit) const {
        for (size_t i = 0; i < FArgs.size(); ++i)
            if (const TRttiParameter& parameter = GetParameters()[i]; parameter.IsOutput())
                visit(parameter.GetName(), FArgs[i]);
    }

private:
    TValue StartValue(const TCvTypeInfo& type);

    TComponent& FModule;
    std::string FModuleName;
    const TCvTypeInfo& FModuleType;
    std::string FMethodOrPropertyName;
    TCvModuleMember FMember;
    TCvObjectList FCreatedObjects;
    TValue FMethodHeader;
    std::vector<TValue> FArgs;
    TValue FResult;
};

}  // namespace corvane
