#pragma once

// The "modules" half of the description document.

#include <optional>

#include "ipc/uCvAppServerRtti/Types.h"
#include "ipc/uCvInvoker.h"

namespace corvane {

class TCvAppServerCustomModule;

/// What modules, methods, events and parameters have in common.
class TCvASRDescribed : public TCvASRNamed {
public:
    using TCvASRNamed::TCvASRNamed;

    std::string GetDescription() const { return Text("description"); }
    void SetDescription(std::string_view text) const { SetText("description", text); }
};

class TCvASRDeclared : public TCvASRDescribed {
public:
    using TCvASRDescribed::TCvASRDescribed;

    std::string GetSignature() const { return Text("signature"); }
    void SetSignature(std::string_view text) const { SetText("signature", text); }
};

class TCvASRParameter : public TCvASRDeclared {
public:
    using TCvASRDeclared::TCvASRDeclared;

    const TCvTypeInfo& GetType() const { return Reference("type"); }
    void SetType(const TCvTypeInfo& type) const { SetReference("type", &type); }
    TParamFlags GetFlags() const;
    void SetFlags(TParamFlags flags) const;

    bool GetHasDefaultValue() const { return !IsNil("default"); }
    /// Null stands for none.
    Variant GetDefaultValue() const;
    void SetDefaultValue(const Variant& value) const;
};

class TCvASRParameters : public TCvASRList<TCvASRParameter> {
public:
    /// With a filter, the counts and `GetParameter` see only the parameters that have that flag. A loop sees all.
    explicit TCvASRParameters(TCvDOMElement element, std::optional<TParamFlag> filter = {});

    size_t Count() const { return Selection().size(); }
    size_t InputCount() const;
    size_t OutputCount() const;
    TCvASRParameter GetParameter(size_t index) const;
    std::optional<TCvASRParameter> FindParameter(std::string_view name) const;
    /// Raises ECvDomNotFound.
    TCvASRParameter ParameterByName(std::string_view name) const;

    /// Always appends.
    TCvASRParameter Add(std::string_view name) const { return Append("parameter", name); }
    /// `documented` is the method, or the event's type, whose attributes describe the parameter.
    TCvASRParameter AddParameter(std::string_view moduleName, const TCvASRTypes& types, const TRttiObject& documented,
                                 const TRttiParameter& parameter) const;

private:
    std::vector<TCvASRParameter> Selection() const;

    std::optional<TParamFlag> FFilter;
};

class TCvASRException : public TCvASRAccessor {
public:
    using TCvASRAccessor::TCvASRAccessor;

    std::string GetCode() const { return FElement.GetAttribute("code"); }
    void SetCode(std::string_view code) const { FElement.SetAttribute("code", code); }
    std::string GetDescription() const { return FElement.GetText(); }
    void SetDescription(std::string_view text) const { FElement.SetText(text); }
};

class TCvASRExceptions : public TCvASRList<TCvASRException> {
public:
    using TCvASRList::TCvASRList;

    /// A code that is there already gets the new description.
    TCvASRException Add(std::string_view code, std::string_view description) const;
    TCvASRException GetException(size_t index) const { return At(index); }
};

class TCvASRAttributes : public TCvASRAccessor {
public:
    using TCvASRAccessor::TCvASRAccessor;

    std::vector<TCvDOMElement> GetAttributes() const { return FElement.GetChildren(); }
    /// Documentation is left out: it has places of its own.
    void AddAttribute(const TCustomAttribute& attribute) const;
};

/// What methods and events have in common.
class TCvASRMember : public TCvASRDeclared {
public:
    using TCvASRDeclared::TCvASRDeclared;

    TMemberVisibility GetVisibility() const { return Typed<TMemberVisibility>("visibility"); }
    void SetVisibility(TMemberVisibility visibility) const { SetTyped("visibility", visibility); }
    TCvASRAttributes GetAttributes() const { return TCvASRAttributes(FElement.Child("attributes")); }
};

class TCvASRMethod : public TCvASRMember {
public:
    using TCvASRMember::TCvASRMember;

    std::string GetSummary() const { return Text("summary"); }
    void SetSummary(std::string_view text) const { SetText("summary", text); }
    /// The qualified name of the class that declares it.
    TXsString GetParent() const;
    void SetParent(const TXsString& name) const;
    /// Null for a method that returns nothing.
    const TCvTypeInfo* GetReturnType() const { return OptionalReference("returnType"); }
    void SetReturnType(const TCvTypeInfo* type) const { SetReference("returnType", type); }
    std::string GetReturnTypeDescription() const { return Text("returnTypeDescription"); }
    void SetReturnTypeDescription(std::string_view text) const { SetText("returnTypeDescription", text); }
    TMethodKind GetMethodKind() const { return Typed<TMethodKind>("methodKind"); }
    void SetMethodKind(TMethodKind kind) const { SetTyped("methodKind", kind); }
    TDispatchKind GetDispatchKind() const { return Typed<TDispatchKind>("dispatchKind"); }
    void SetDispatchKind(TDispatchKind kind) const { SetTyped("dispatchKind", kind); }

    TCvASRParameters GetAllParameters() const { return TCvASRParameters(FElement.Child("parameters")); }
    TCvASRParameters GetParameters(TParamFlag flag) const {
        return TCvASRParameters(FElement.Child("parameters"), flag);
    }
    TCvASRExceptions GetExceptions() const { return TCvASRExceptions(FElement.Child("exceptions")); }

    /// From its `CvInvokableMethod`. Without one they are all protocols, `invAuthenticated` and false.
    TCvInvokableMethodTypes GetInvokableBy() const;
    TCvInvokableMethodAccess GetAccess() const;
    bool GetSessionRequired() const;

private:
    template <class T>
    T Invocation(std::string_view child, T fallback) const;
};

class TCvASRMethods : public TCvASRList<TCvASRMethod> {
public:
    using TCvASRList::TCvASRList;

    /// Always appends, since overloads share a name.
    TCvASRMethod Add(std::string_view name) const { return Append("method", name); }
    TCvASRMethod GetMethod(size_t index) const { return At(index); }
    /// What it raises names the method.
    TCvASRMethod AddMethod(std::string_view moduleName, const TCvASRTypes& types, const TRttiMethod& method) const;
};

class TCvASREvent : public TCvASRMember {
public:
    using TCvASRMember::TCvASRMember;

    TCvASRParameters GetParameters() const { return TCvASRParameters(FElement.Child("parameters")); }
};

class TCvASREvents : public TCvASRList<TCvASREvent> {
public:
    using TCvASRList::TCvASRList;

    TCvASREvent Add(std::string_view name) const { return FindOrAppend("event", name); }
    TCvASREvent GetEvent(size_t index) const { return At(index); }
    TCvASREvent AddEvent(std::string_view moduleName, const TCvASRTypes& types, const TRttiProperty& property) const;
};

class TCvASRModule : public TCvASRDescribed {
public:
    using TCvASRDescribed::TCvASRDescribed;

    TCvASRMethods GetMethods() const { return TCvASRMethods(FElement.Child("methods")); }
    TCvASREvents GetEvents() const { return TCvASREvents(FElement.Child("events")); }
};

class TCvASRModules : public TCvASRList<TCvASRModule> {
public:
    using TCvASRList::TCvASRList;

    TCvASRModule Add(std::string_view name) const { return FindOrAppend("module", name); }
    TCvASRModule GetModule(size_t index) const { return At(index); }
    TCvASRModule AddModule(const TCvAppServerCustomModule& module, const TCvASRTypes& types) const;
};

}  // namespace corvane
