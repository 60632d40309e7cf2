/*
 * Stores a tree of components as text and reads it back. Writing walks the data members by their
 * type information and builds blocks of assignments, which are then printed; values equal to their
 * default are left out. Reading parses the text into the same blocks, opens the components they
 * name, and only then applies the assignments, so the order of blocks does not limit references.
 * Both sides share the search for component paths, and the literals that one writes are meant to
 * be understood by the other. A failure before all assignments are applied frees the components
 * that the reading created.
 */
#include "platform/rtl/FormStreaming.h"

#include <algorithm>

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/internal/FormText.h"

namespace corvane {
namespace {

using form::TAssignment;
using form::TBlock;
using form::TLiteral;
using enum TLiteral::TKind;

constexpr std::string_view cNil = "nil";
constexpr std::string_view cNull = "Null";
constexpr std::string_view cUnassigned = "Unassigned";

bool IsArray(const TCvTypeInfo& type) {
    return type.GetDataKind() == dkArray || type.GetDataKind() == dkDynArray;
}

/// A record or an object: something that is stored member by member.
bool HasMembers(const TCvTypeInfo& type) {
    // A nullable record is left out because it is stored as one literal, which may be nil.
    return (type.GetDataKind() == dkRecord && !type.IsNullable()) ||
           (type.GetDataKind() == dkClass && !type.IsStream());
}

/// Whether one literal can stand for a value of the type.
bool HasLiteral(const TCvTypeInfo& type) {
    // An array has a literal when its elements do. Elements that are objects also need a
    // parameterless constructor, since the reader has to create them itself.
    if (!IsArray(type))
        return type.GetIsSimpleType() || type.IsNullable();
    const TCvTypeInfo& element = *type.GetElementType();
    return HasLiteral(element) ||
           (HasMembers(element) && (element.GetDataKind() == dkRecord || element.HasParameterlessConstructor()));
}

const TCvTypeInfo& ActualType(const TValue& value) {
    // An object answers for its own class, not the declared one, so the members of a derived class
    // count too. The object must not be null.
    return value.IsObject() ? value.AsObject()->ClassInfo() : *value.GetTypeInfo();
}

/// The public fields of a component are no part of its form.
bool IsInForm(const TCvTypeInfo& type, const TRttiProperty& member) {
    return member.GetVisibility() == mvPublished || !type.IsComponent();
}

/// Follows names with dots down from the root, or else from the nearest of its owners that has such a component. A path
/// may also begin with the name of that root or owner.
const TComponent* FindByPath(const TComponent& root, std::string_view path) {
    const std::vector<std::string_view> names = CvTokenize(path, '.');
    for (const TComponent* scope = &root; scope && !names.empty(); scope = scope->GetOwner()) {
        const TComponent* found = scope->FindComponent(names.front());
        // A child of that name goes before the scope's own name. When the rest of the path then
        // leads nowhere, the search goes on with the next owner.
        if (!found && !names.front().empty() && CvSameText(scope->GetName(), names.front()))
            found = scope;
        for (size_t i = 1; found && i < names.size(); ++i)
            found = found->FindComponent(names[i]);
        if (found)
            return found;
    }
    return nullptr;
}

/// The shortest path that leads to the component; empty when none does.
std::string PathOf(const TComponent& root, const TComponent& component) {
    std::string path;
    for (const TComponent* step = &component; step && !step->GetName().empty(); step = step->GetOwner()) {
        path = Concat(step->GetName(), path.empty() ? "" : ".", path);
        // Each candidate is looked up again, because a nearer component of the same name could
        // answer to it. For an Edit owned by a Panel on the root, "Edit" finds nothing at the
        // root, so "Panel.Edit" is the result.
        if (FindByPath(root, path) == &component)
            return path;
    }
    return {};
}

/// The spelling of a variant tells its type.
TLiteral LiteralOfVariant(const Variant& value) {
    std::string text = value.AsString();
    // Null and unassigned variants get a word each. A double whose text reads as an integer, such
    // as 3, becomes 3.0, or it would come back as an integer.
    if (value.IsEmpty() || value.IsNull())
        text = value.IsNull() ? cNull : cUnassigned;
    else if (value.VarType() == varDouble && TryStrToInt<std::int64_t>(text))
        text += ".0";
    return {value.VarType() == varString ? Text : Word, text};
}

Variant VariantOf(const TLiteral& literal) {
    const std::string& text = literal.Text;
    if (literal.Kind == Text)
        return text;
    if (CvSameText(text, cNull) || CvSameText(text, cUnassigned))
        return CvSameText(text, cNull) ? Variant::Null() : Variant();
    // The order matters: integers are tried before floating-point numbers, so 3 stays an integer
    // while 3.0 becomes a double. Dates follow, and what is left must convert to a boolean.
    if (const auto integer = TryStrToInt<std::int64_t>(text))
        return *integer;
    if (const auto number = TryStrToFloat(text))
        return *number;
    if (const auto date = TryISO8601ToDateTime(text))
        return *date;
    return Variant(text).AsBoolean();
}

class TFormWriter {
public:
    explicit TFormWriter(const TComponent& root) : FRoot(root) {}

    TBlock BlockOf(const TComponent& component, size_t depth) const {
        const TCvTypeInfo& type = component.ClassInfo();
        // The short name is enough when looking it up leads back to this very type. The root needs
        // no such test, because it is not created from its class name when read.
        const bool ambiguous = &component != &FRoot && TCvTypes::FindTypeInfo(type.GetName()) != &type;
        TBlock block{.Name = component.GetName(), .ClassName = ambiguous ? type.GetQualifiedName() : type.GetName()};
        AddMembers(block.Assignments, "", TValue(component), depth);
        // Nameless children get no block, as nothing could find them again; AddObject may still
        // store one as part of the property that holds it.
        for (const TComponent* child : component.GetComponents())
            if (!child->GetName().empty())
                block.Children.push_back(BlockOf(*child, depth + 1));
        return block;
    }

private:
    void AddMembers(std::vector<TAssignment>& list, std::string_view prefix, const TValue& instance,
                    size_t depth) const {
        // Members and children both raise the depth, so a cycle of objects ends here instead of
        // exhausting the stack.
        if (depth > form::cMaxDepth)
            throw EInvalidArgument("The component is nested too deeply to be stored, or contains itself!");
        const TCvTypeInfo& type = ActualType(instance);
        for (const TRttiProperty* member : type.GetDataMembers())
            if (member->IsStored() && IsInForm(type, *member))
                AddMember(list, Concat(prefix, member->GetName()), *member, instance, depth);
    }

    void AddMember(std::vector<TAssignment>& list, const std::string& path, const TRttiProperty& member,
                   const TValue& instance, size_t depth) const {
        const TCvTypeInfo& type = member.GetPropertyType();
        // Objects are handled before the test for writing, because the members of an object behind
        // a read-only property can still be set. A record is a copy that has to be written back,
        // so a read-only one is skipped below.
        if (type.GetDataKind() == dkClass && HasMembers(type))
            return AddObject(list, path, member, member.PeekValue(instance), depth);
        if (!member.IsWritable())
            return;
        if (HasMembers(type))
            return AddMembers(list, path + '.', member.PeekValue(instance), depth + 1);
        if (!HasLiteral(type))
            return;
        TLiteral literal = LiteralOf(member.PeekValue(instance), depth);
        // Literals are compared rather than values, so a member is left out exactly when its text
        // would be that of the default. The line is 0 because there is no source text.
        if (!member.GetDefault() || literal != LiteralOf(*member.GetDefault(), depth))
            list.push_back({0, path, std::move(literal)});
    }

    /// A component that can be exchanged is stored by name. One that is a fixed, nameless part of its owner is nested
    /// like any other object.
    void AddObject(std::vector<TAssignment>& list, const std::string& path, const TRttiProperty& member,
                   const TValue& value, size_t depth) const {
        const auto* component = dynamic_cast<const TComponent*>(value.AsObject());
        // A component that no path from the root reaches gets no assignment. Objects that are not
        // components are nested below even when the property is writable.
        if (component && member.IsWritable()) {
            if (std::string target = PathOf(FRoot, *component); !target.empty())
                list.push_back({0, path, {Word, std::move(target)}});
        } else if (component ? component != &FRoot && component->GetName().empty() : value.AsObject() != nullptr) {
            AddMembers(list, path + '.', value, depth + 1);
        }
    }

    TLiteral LiteralOf(const TValue& value, size_t depth) const {
        const TCvTypeInfo& type = *value.GetTypeInfo();
        // A nullable value acts as an array of no or one element: none is written as nil, and one
        // is written as the element itself. Null objects must be caught here, before AddMembers
        // asks for their class.
        if ((type.IsNullable() && value.GetArrayLength() == 0) || (value.IsObject() && !value.AsObject()))
            return {Word, std::string(cNil)};
        if (type.IsNullable())
            return LiteralOf(value.PeekArrayElement(0), depth);
        if (type.GetDataKind() == dkVariant)
            return LiteralOfVariant(value.AsVariant());
        // Strings are kept as Text, so that a string "nil" is not taken for the word nil on
        // reading.
        if (type.GetIsSimpleType())
            return {type.GetMainTypeKind() == mtkString ? Text : Word, value.ToString()};

        TLiteral literal{IsArray(type) ? List : Item};
        // The empty prefix makes the paths within an item relative to that item.
        if (literal.Kind == Item)
            AddMembers(literal.Assignments, "", value, depth);
        else
            for (size_t i = 0; i < value.GetArrayLength(); ++i)
                literal.Elements.push_back(LiteralOf(value.PeekArrayElement(i), depth + 1));
        return literal;
    }

    const TComponent& FRoot;
};

/// Creates all components before it sets any property, so that one may refer to another further down.
class TFormReader {
public:
    explicit TFormReader(TComponent& root) : FRoot(root) {}

    void Read(const TBlock& block) {
        // Armed before the first component is opened, so a failure in Open or in any assignment
        // takes back what was created.
        TScopeGuard undo([&] { Undo(); });
        Open(block, FRoot);
        for (const auto& [source, component] : FOpened) {
            TValue instance(*component);
            Apply(source->Assignments, instance);
        }
        // From here on the created components stay, even if an EndLoading raises. The second guard
        // runs on the normal way out as well.
        undo.Dismiss();

        const TScopeGuard finish([&] { AbortLoading(); });
        for (const auto& [source, component] : FOpened)
            if (component != &FRoot)
                component->EndLoading();
        // The root ends last, when the others have finished loading.
        FRoot.EndLoading();
    }

private:
    /// Gives whatever goes wrong the number of its line.
    template <class Action>
    static decltype(auto) AtLine(size_t line, std::string_view subject, Action action) {
        try {
            return action();
        } catch (const EReadError&) {
            // An error that has its line already passes unchanged. Assignments within an item run
            // inside that of the item, so the innermost line is the one reported.
            throw;
        } catch (const std::exception& error) {
            form::RaiseReadError(line, Concat("Cannot read ", Quoted(subject), ": ", error.what()));
        }
    }

    void Open(const TBlock& block, TComponent& component) {
        // Recorded before BeginLoading, so that AbortLoading also reaches a component that fails
        // there.
        FOpened.emplace_back(&block, &component);
        component.BeginLoading();
        AtLine(block.Line, block.Name.empty() ? block.ClassName : block.Name, [&] {
            CheckClass(component, block.ClassName);
            if (!block.Name.empty())
                component.SetName(block.Name);
        });
        // The child is found or created before Open goes into it, so an owner exists before its
        // children and FOpened lists it first.
        for (const TBlock& child : block.Children)
            Open(child, AtLine(child.Line, child.ClassName, [&]() -> auto& { return FindOrCreate(child, component); }));
    }

    static void CheckClass(const TComponent& component, std::string_view name) {
        // The base classes count as well, so text written for a class can be read into a component
        // of a derived one.
        for (const TCvTypeInfo* type = &component.ClassInfo(); type; type = type->GetBaseType())
            if (CvSameText(type->GetName(), name) || CvSameText(type->GetQualifiedName(), name))
                return;
        throw EInvalidCast(Concat("A ", component.ClassName(), " is no ", name, "!"));
    }

    TComponent& FindOrCreate(const TBlock& block, TComponent& owner) {
        // A child that exists already, for instance one made by its owner's constructor, is reused
        // and not created twice.
        TComponent* component = owner.FindComponent(block.Name);
        if (!component)
            return *FCreated.emplace_back(&TCvTypes::GetTypeInfo(block.ClassName).CreateComponent(owner));
        // A child that is loading has been taken by an earlier block, so a second block of the
        // same name under one owner fails.
        if (component->GetComponentState().Contains(csLoading))
            throw EComponentError("A component named " + Quoted(block.Name) + " already exists!");
        return *component;
    }

    void Apply(const std::vector<TAssignment>& assignments, TValue& instance) const {
        for (const TAssignment& assignment : assignments)
            AtLine(assignment.Line, assignment.Path, [&] { Assign(instance, assignment.Path, assignment.Value); });
    }

    void Assign(TValue& instance, std::string_view path, const TLiteral& literal) const {
        // Works one step at a time: for "Font.Size" it gets the value of Font, assigns Size within
        // it by calling itself, and then stores Font again where that is needed.
        const TCut step = Cut(path, ".");
        const TCvTypeInfo& type = ActualType(instance);
        const TRttiProperty* member = type.GetDataMember(step.Before);
        if (!member || !IsInForm(type, *member))
            throw EInvalidArgument(Concat(type.GetName(), " has no property ", Quoted(step.Before), "!"));
        if (!step.Found)
            return member->SetValue(instance, ValueOf(member->GetPropertyType(), literal));

        TValue nested = member->GetValue(instance);
        // Must precede the next step, which would ask a null object for its class.
        if (!HasMembers(member->GetPropertyType()) || (nested.IsObject() && !nested.AsObject()))
            throw EInvalidArgument("The property " + Quoted(step.Before) + " holds no object!");
        Assign(nested, step.After, literal);
        // A record is a copy, and so may be an object that the value owns.
        if (!nested.IsObject() || (member->IsWritable() && nested.AsSharedObject().use_count() > 0))
            member->SetValue(instance, std::move(nested));
    }

    TValue ValueOf(const TCvTypeInfo& type, const TLiteral& literal) const {
        // Only a bare word means nil, and it is tested before component references, where it would
        // be looked up as a name.
        if (literal.Kind == Word && CvSameText(literal.Text, cNil) &&
            (type.IsNullable() || type.GetDataKind() == dkClass))
            return TValue::Empty(type);
        // The literal is read as the element type and then wrapped, the reverse of what LiteralOf
        // does.
        if (type.IsNullable())
            return ValueOf(*type.GetElementType(), literal).Cast(type);
        if (literal.Kind == Word && type.IsComponent())
            return ReferenceTo(literal.Text);
        if (literal.Kind == List && IsArray(type))
            return ArrayOf(type, literal.Elements);
        if (literal.Kind == Item && HasMembers(type)) {
            TValue item = type.CreateInstance();
            Apply(literal.Assignments, item);
            return item;
        }
        // A string has to be quoted, while other simple types take both forms: 12 and "12" suit an
        // integer, but a bare 12 is refused for a string.
        if (type.GetIsSimpleType() &&
            (literal.Kind == Text || (literal.Kind == Word && type.GetMainTypeKind() != mtkString)))
            return type.GetDataKind() == dkVariant ? TValue(VariantOf(literal))
                                                   : TValue::FromString(type, literal.Text);
        throw EConvertError("A value of the type " + type.GetName() + " is expected!");
    }

    TValue ReferenceTo(std::string_view path) const {
        if (const TComponent* component = FindByPath(FRoot, path))
            return component;
        throw EComponentError("There is no component named " + Quoted(path) + "!");
    }

    TValue ArrayOf(const TCvTypeInfo& type, const std::vector<TLiteral>& elements) const {
        const bool fixed = type.GetDataKind() == dkArray;
        // A fixed array takes neither fewer nor more elements than it has; a dynamic one starts
        // empty and grows by each element.
        if (fixed && elements.size() != type.GetTotalElementCount())
            throw EConvertError(Concat("A list of ", std::to_string(type.GetTotalElementCount()), " is expected!"));
        TValue array = TValue::Empty(type);
        for (size_t i = 0; i < elements.size(); ++i) {
            if (fixed)
                array.SetArrayElement(i, ValueOf(*type.GetElementType(), elements[i]));
            else
                array.AppendArrayElement(ValueOf(*type.GetElementType(), elements[i]));
        }
        return array;
    }

    void AbortLoading() const {
        for (const auto& [source, component] : FOpened)
            component->AbortLoading();
    }

    void Undo() {
        // Comes first, while the pointers in FOpened are all still valid.
        AbortLoading();
        // Newest first: a child is created after its owner, so the owner is still there to free
        // it.
        for (; !FCreated.empty(); FCreated.pop_back())
            FCreated.back()->GetOwner()->FreeComponent(*FCreated.back());
    }

    TComponent& FRoot;
    // Points into the parsed blocks, which must outlive the reading.
    std::vector<std::pair<const TBlock*, TComponent*>> FOpened;
    // Holds just the components made by this reading; those that were there before are not freed
    // by Undo.
    std::vector<TComponent*> FCreated;
};

}  // namespace

std::string WriteComponentText(const TComponent& component) {
    return form::Print(TFormWriter(component).BlockOf(component, 0));
}

void ReadComponentText(std::string_view text, TComponent& component) {
    // The parsed tree is a temporary that lives until the end of this statement, and so outlasts
    // the pointers that the reader keeps to it.
    TFormReader(component).Read(form::Parse(text));
}

}  // namespace corvane
