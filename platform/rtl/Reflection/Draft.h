/*
 * Declares the draft that collects a type's description, and the plain structures that feed it.
 * TTypeFacts starts a TTypeDraft, its Add functions return references to new members, and a
 * TMemberDraft wraps such a reference to refine the member. All of this has to happen before
 * Publish, which takes the description out of the draft.
 */
#pragma once

// A type's description while it is being written: the part of TCvTypeBuilder that is no template.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/Value.h"

namespace corvane::detail {

/// What the C++ type alone says.
struct TTypeFacts {
    // Must not be null, as the constructor dereferences it at once.
    const std::type_info* CppType;
    TCvDataKind DataKind;
    const TValueOps* Ops;
    // A source is a function that is called for the type, and null means that there is none.
    // Members only store theirs, so a class can have a method that returns the class itself.
    TTypeSource BaseType = nullptr;
    TTypeSource ElementType = nullptr;
    // Enters the type name only for dkArray.
    size_t ElementCount = 0;
    TValue (*CreateObject)() = nullptr;
    TComponent& (*CreateComponent)(TComponent& owner) = nullptr;
};

struct TParameterFacts {
    std::string_view Name;
    TTypeSource Type;
    TParamFlags Flags;
};

class TMemberDraft {
protected:
    explicit TMemberDraft(TRttiMember& member, TRttiProperty* property = nullptr)
        : FMember(member), FProperty(property) {}

    void AddAttribute(std::shared_ptr<const TCustomAttribute> attribute);
    void SetVisibility(TMemberVisibility visibility) { FMember.FVisibility = visibility; }
    void SetDefault(TValue value);
    // Like SetDefault, this needs a draft that was constructed with a property.
    void SetNotStored() { FProperty->FStored = false; }

private:
    TRttiMember& FMember;
    // Null for a member that is no property. Otherwise it denotes the same member as FMember, seen
    // as a property.
    TRttiProperty* FProperty;
};

class TTypeDraft {
public:
    explicit TTypeDraft(const TTypeFacts& facts);
    ~TTypeDraft();

    void SetName(std::string_view name);
    void SetUnitName(std::string_view name);
    void SetSchemaDataType(TCvSchemaDataType type);
    void AddAttribute(std::shared_ptr<const TCustomAttribute> attribute);
    void AddEnumValue(std::string_view name, std::int64_t ordinal);
    TRttiMethod& AddMethod(std::string_view name, TMemberVisibility visibility, TTypeSource returnType,
                           std::initializer_list<TParameterFacts> parameters, const TMethodCode& code,
                           TRttiMethod::TThunk thunk);
    TRttiProperty& AddProperty(std::string_view name, TTypeSource type, TRttiProperty::TGetter get,
                               TRttiProperty::TSetter set);
    TRttiProperty& AddField(std::string_view name, TTypeSource type, TRttiProperty::TGetter get,
                            TRttiProperty::TSetter set, size_t offset);
    TRttiProperty& AddEvent(std::string_view name, std::initializer_list<TParameterFacts> parameters);

    /// Completes the description and enters it in the type model. When another thread or library was first, this
    /// returns that one's.
    const TCvTypeInfo& Publish();

private:
    template <class Member>
    Member& AddMember(std::string_view name, TMemberVisibility visibility);
    void NameByDefault();
    void CompleteNames();
    void CompleteMembers();

    const std::type_info& FCppType;
    // Holds the description until Publish moves it out, and is null from then on.
    std::unique_ptr<TCvTypeInfo> FType;
};

}  // namespace corvane::detail
