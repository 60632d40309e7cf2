/*
 * Holds rows of mail data in memory and hands them out through COM-style interfaces. A table pairs
 * a fixed set of columns with entries and a cursor; reading its fields evaluates each column
 * against the current row and wraps the results in a list that refuses additions. The list classes
 * share one pattern: values sit in a vector, items are reached by checked index, and exceptions
 * become result codes inside MAPICall or SafeCall. The functions at the end are the way in, since
 * the classes themselves are local.
 */
#include "platform/mapi/internal/Table.h"

#include <algorithm>

#include "platform/com/AutoObject.h"
#include "platform/mapi/Hooks.h"
#include "platform/rtl/ScopeGuard.h"

namespace corvane {
namespace {

/// Serves as a table's field and as an object's property.
class TValueItem final : public TImplements<TAutoObject, ICvMAPIValue, ICvMAPIProperty> {
public:
    explicit TValueItem(TCvMAPIPropValue value) : FValue(std::move(value)) {}

    HRESULT Get_PropDef(TCvMAPIPropDef& definition) override { return SafeAssign(definition, FValue.Definition); }
    HRESULT Get_Name(std::string& name) override { return SafeAssign(name, FValue.Definition.Name); }
    HRESULT Get_PropType(std::uint32_t& type) override { return SafeAssign(type, FValue.Definition.Type()); }
    HRESULT Get_Tag(std::uint32_t& tag) override { return SafeAssign(tag, FValue.Definition.Tag); }
    HRESULT Get_Value(OleVariant& value) override { return SafeAssign(value, FValue.Value); }
    HRESULT Get_AsString(std::string& text) override {
        return MAPICall([&] { text = FValue.AsString(); });
    }

private:
    TCvMAPIPropValue FValue;
};

// List is the interface of the whole and Item that of one element. TValueItem implements both item
// interfaces in use, so one body of code serves value lists and property lists alike. There is no
// Add here; derived classes supply it where their interface has one.
template <class List, class Item>
class TValueItems : public TImplements<TAutoObject, List> {
public:
    explicit TValueItems(std::vector<TCvMAPIPropValue> values) : FValues(std::move(values)) {}

    HRESULT Get_Item(int index, TComPtr<Item>& item) override {
        return MAPICall([&] {
            // The signed index is compared with the unsigned size by value, without conversion.
            // With three items, 0 to 2 pass, while -1 and 3 raise DISP_E_BADINDEX.
            if (index < 0 || std::cmp_greater_equal(index, FValues.size()))
                throw CreateCvMAPIException(DISP_E_BADINDEX, "There is no item %s!", {std::to_string(index)});
            // Each call makes a new object with its own copy of the value, so an item stays valid
            // and unchanged when the list grows or goes away.
            item = MakeCom<TValueItem>(FValues[static_cast<size_t>(index)]);
        });
    }
    HRESULT Get_Count(int& count) override { return SafeAssign(count, static_cast<int>(FValues.size())); }

protected:
    std::vector<TCvMAPIPropValue> FValues;
};

/// The fields of a table's row, which stay as they are, or a list of named values.
class TFieldList final : public TValueItems<ICvMAPIValueList, ICvMAPIValue> {
public:
    TFieldList(std::vector<TCvMAPIPropValue> values, bool growing)
        : TValueItems(std::move(values)), FGrowing(growing) {}

    HRESULT Add(std::string_view name, const OleVariant& value) override {
        return MAPICall([&] {
            if (!FGrowing)
                throw CreateCvMAPIException(MAPI_E_NO_ACCESS, "The fields of a row cannot be added to!");
            // A value added by name has tag 0. Nothing looks for an earlier value of that name, so
            // duplicates stay side by side in order of addition.
            FValues.push_back({{0, InternPropName(name)}, value});
        });
    }

private:
    // Fixed at construction: false for a table's row, true for a list that a caller fills.
    bool FGrowing;
};

class TPropValueList final : public TValueItems<ICvMAPIPropValueList, ICvMAPIProperty> {
public:
    TPropValueList() : TValueItems({}) {}

    HRESULT Add(const TCvMAPIPropDef& definition, const OleVariant& value) override {
        return SafeCall([&] { FValues.push_back({definition, value}); });
    }
};

// For elements that are plain values rather than objects: Add stores a copy and Get_Item assigns
// one to the caller's variable.
template <class Interface, class Item>
class TSimpleList final : public TImplements<TAutoObject, Interface> {
public:
    HRESULT Get_Item(int index, Item& item) override {
        return MAPICall([&] {
            if (index < 0 || std::cmp_greater_equal(index, FItems.size()))
                throw CreateCvMAPIException(DISP_E_BADINDEX, "There is no item %s!", {std::to_string(index)});
            item = FItems[static_cast<size_t>(index)];
        });
    }
    HRESULT Get_Count(int& count) override { return SafeAssign(count, static_cast<int>(FItems.size())); }
    HRESULT Add(const Item& item) override {
        return SafeCall([&] { FItems.push_back(item); });
    }

private:
    std::vector<Item> FItems;
};

// The cursor ranges from -1, before the first row, to the row count, after the last. A new table
// starts at -1, so Next must come before the first read.
class TTable final : public TImplements<TAutoObject, ICvMAPITableBase, ICvMAPITable> {
public:
    TTable(std::vector<TCvMAPIPropDef> columns, std::vector<TMailEntry> rows)
        : FColumns(std::move(columns)), FRows(std::move(rows)) {}

    HRESULT Get_Fields(TComPtr<ICvMAPIValueList>& fields) override {
        return MAPICall([&] {
            const TMailEntry* row = CurrentRow();
            std::vector<TCvMAPIPropValue> values;
            values.reserve(FColumns.size());
            // Off a row, each column still yields a field, with an empty value, so callers can
            // learn the columns of an empty table.
            for (const TCvMAPIPropDef& column : FColumns)
                values.push_back({column, row ? row->ValueOf(column) : OleVariant()});
            fields = MakeCom<TFieldList>(std::move(values), false);
        });
    }

    HRESULT Rewind() override { return MoveTo(-1); }
    // Moving past an end is not reported as a failure. With two rows, repeated calls take the
    // cursor from -1 to 0, 1, 2 and then leave it at 2, from where Previous returns to the last
    // row.
    HRESULT Next() override { return MoveTo(FCursor + 1); }
    HRESULT Previous() override { return MoveTo(FCursor - 1); }
    HRESULT Get_RowCount(int& count) override { return SafeAssign(count, RowCount()); }

    HRESULT ShowFields() override {
        const TShowFieldsProc show = GetMAPIHooks().ShowFields;
        // The hook gets the table with its cursor before the first row. The guard rewinds again on
        // the way out, even after an exception, so the caller's own position is lost in either
        // case.
        Rewind();
        const TScopeGuard rewind([&] { Rewind(); });
        return show ? MAPICall([&] { show(this); }) : NoSupport("ShowFields");
    }

    HRESULT Get_EntryID(TCvMAPIEntryID& id) override {
        return MAPICall([&] {
            const TMailEntry* row = CurrentRow();
            if (!row)
                throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The table's cursor is not on a row!");
            id = TBlob{row->ID};
        });
    }

private:
    int RowCount() const { return static_cast<int>(FRows.size()); }
    // An empty table allows -1 and 0, and neither is a row. The lower bound never exceeds the
    // upper one, as std::clamp requires.
    HRESULT MoveTo(int row) { return SafeAssign(FCursor, std::clamp(row, -1, RowCount())); }
    const TMailEntry* CurrentRow() const {
        return FCursor >= 0 && FCursor < RowCount() ? &FRows[static_cast<size_t>(FCursor)] : nullptr;
    }

    std::vector<TCvMAPIPropDef> FColumns;
    std::vector<TMailEntry> FRows;
    int FCursor = -1;
};

}  // namespace

TComPtr<ICvMAPIProperties> CreateProperties(std::vector<TCvMAPIPropValue> values) {
    return MakeCom<TValueItems<ICvMAPIProperties, ICvMAPIProperty>>(std::move(values));
}

TComPtr<ICvMAPIPropList> CreatePropListObject() {
    return MakeCom<TSimpleList<ICvMAPIPropList, TCvMAPIPropDef>>();
}

TComPtr<ICvMAPIEntryIDList> CreateEntryIDListObject() {
    return MakeCom<TSimpleList<ICvMAPIEntryIDList, TCvMAPIEntryID>>();
}

TComPtr<ICvMAPIPropValueList> CreatePropValueListObject() {
    return MakeCom<TPropValueList>();
}

// Passing true is what lets Add succeed; TTable passes false for the fields of its rows.
TComPtr<ICvMAPIValueList> CreateValueListObject() {
    return MakeCom<TFieldList>(std::vector<TCvMAPIPropValue>(), true);
}

TComPtr<ICvMAPITable> CreateTable(std::initializer_list<TCvMAPIPropDef> columns, std::vector<TMailEntry> rows) {
    return MakeCom<TTable>(columns, std::move(rows));
}

}  // namespace corvane
