#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/TypeInfo.h"
#include "platform/xml/DOM.h"

namespace corvane {

/// Stands for one element of the description document; copies mean the same element. Reading a child that is missing
/// adds it, empty.
class TCvASRAccessor {
public:
    TCvASRAccessor() = default;
    explicit TCvASRAccessor(TCvDOMElement element) : FElement(std::move(element)) {}

    const TCvDOMElement& GetElement() const { return FElement; }

protected:
    std::string Text(std::string_view child) const { return FElement.Child(child).GetText(); }
    void SetText(std::string_view child, std::string_view text) const { FElement.Child(child).SetText(text); }

    /// For numbers, Booleans and this unit's enumerations. Raises EInvalidCast for a text that is no `T`.
    template <class T>
    T Typed(std::string_view child) const;
    template <class T>
    void SetTyped(std::string_view child, T value) const;

    /// A type by its qualified name. `Reference` raises ECvTypeNotFound for an empty or unknown one.
    const TCvTypeInfo& Reference(std::string_view child) const { return TCvTypes::GetTypeInfo(Text(child)); }
    const TCvTypeInfo* OptionalReference(std::string_view child) const;
    void SetReference(std::string_view child, const TCvTypeInfo* type) const;

    /// Whether a child says xsi:nil="true". Making it so empties it.
    bool IsNil(std::string_view child) const { return FElement.Child(child).GetAttribute("xsi:nil") == "true"; }
    void SetNil(std::string_view child, bool nil) const;

    template <class Item>
    static std::vector<Item> Wrap(const std::vector<TCvDOMElement>& elements) {
        return {elements.begin(), elements.end()};
    }

    TCvDOMElement FElement;
};

/// An element with the attribute "name".
class TCvASRNamed : public TCvASRAccessor {
public:
    using TCvASRAccessor::TCvASRAccessor;

    std::string GetName() const { return FElement.GetAttribute("name"); }
    void SetName(std::string_view name) const { FElement.SetAttribute("name", name); }
};

/// An element whose children are all of one kind. A range-based for loop walks them.
template <class Item>
class TCvASRList : public TCvASRAccessor {
public:
    class TEnumerator {
    public:
        TEnumerator(TCvDOMElement list, size_t index) : FList(std::move(list)), FIndex(index) {}

        Item operator*() const { return Item(FList.GetChild(FIndex)); }
        void operator++() { ++FIndex; }
        bool operator==(const TEnumerator&) const = default;

    private:
        TCvDOMElement FList;
        size_t FIndex;
    };

    using TCvASRAccessor::TCvASRAccessor;

    size_t Count() const { return FElement.GetChildCount(); }
    TEnumerator begin() const { return {FElement, 0}; }
    TEnumerator end() const { return {FElement, Count()}; }

protected:
    /// Raises ECvDomNotFound.
    Item At(size_t index) const { return Item(FElement.GetChild(index)); }
    Item Append(std::string_view element, std::string_view name) const {
        return Item(FElement.AddElement(element).SetAttribute("name", name));
    }
    Item FindOrAppend(std::string_view element, std::string_view name) const {
        TCvDOMElement found = FElement.FindChild(element, "name", name);
        return found ? Item(std::move(found)) : Append(element, name);
    }
};

/// The integer that holds an enumeration.
enum TOrdType : std::uint8_t { otSByte, otUByte, otSWord, otUWord, otSLong, otULong, otSQWord, otUQWord };
enum TMethodKind : std::uint8_t { mkProcedure, mkFunction };
enum TDispatchKind : std::uint8_t { dkStatic, dkVtable };

}  // namespace corvane
