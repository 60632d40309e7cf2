#pragma once

// What a session hands out: stores, folders, messages, their tables and their properties. Indexes count from 0.

#include "platform/com/Stream.h"
#include "platform/mapi/Properties.h"

namespace corvane {

struct ICvMAPISession;

struct ICvMAPIWrapper : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{D0D8FF80-603E-4C75-8BE4-0D7BC5B8EE35}");

    virtual HRESULT Get_Session(TComPtr<ICvMAPISession>& session) = 0;
};

/// One field of a table's row.
struct ICvMAPIValue : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{B2F5BDCE-F9F9-4EB7-BD31-82DFD9B2426F}");

    virtual HRESULT Get_Name(std::string& name) = 0;
    virtual HRESULT Get_Value(OleVariant& value) = 0;
    virtual HRESULT Get_AsString(std::string& text) = 0;
};

struct ICvMAPIValueList : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{8591B663-8AE5-4F24-AE3B-C9C6B7349D13}");

    virtual HRESULT Get_Item(int index, TComPtr<ICvMAPIValue>& value) = 0;
    virtual HRESULT Get_Count(int& count) = 0;
    /// MAPI_E_NO_ACCESS for the fields of a table's row.
    virtual HRESULT Add(std::string_view name, const OleVariant& value) = 0;
};

/// Definitions of properties, to name the values that GetPropValues loads.
struct ICvMAPIPropList : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{2E6A3B1F-90C4-4D7E-8F0A-5B2D61C7E934}");

    virtual HRESULT Get_Item(int index, TCvMAPIPropDef& definition) = 0;
    virtual HRESULT Get_Count(int& count) = 0;
    virtual HRESULT Add(const TCvMAPIPropDef& definition) = 0;
};

struct ICvMAPIEntryIDList : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{7B0C9D24-3F61-4A85-B2E7-C40A19D85F62}");

    virtual HRESULT Get_Item(int index, TCvMAPIEntryID& id) = 0;
    virtual HRESULT Get_Count(int& count) = 0;
    virtual HRESULT Add(const TCvMAPIEntryID& id) = 0;
};

struct ICvMAPIProperty;

/// Values with their definitions.
struct ICvMAPIPropValueList : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{D4F81E37-6A2B-4C90-9E15-28B7C3A04D81}");

    virtual HRESULT Get_Item(int index, TComPtr<ICvMAPIProperty>& property) = 0;
    virtual HRESULT Get_Count(int& count) = 0;
    virtual HRESULT Add(const TCvMAPIPropDef& definition, const OleVariant& value) = 0;
};

/// Rows as they were when the table was made, and a cursor that starts before the first.
struct ICvMAPITableBase : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{609BE1EB-A8B8-437A-B348-D0AE121A5057}");

    /// The row under the cursor. Outside the rows it still lists the columns, with empty values.
    virtual HRESULT Get_Fields(TComPtr<ICvMAPIValueList>& fields) = 0;
    /// Back to before the first row.
    virtual HRESULT Rewind() = 0;
    /// These two stop one step outside the rows.
    virtual HRESULT Next() = 0;
    virtual HRESULT Previous() = 0;
    virtual HRESULT Get_RowCount(int& count) = 0;
    /// Shows the table in a modal form. The cursor is before the first row afterwards.
    virtual HRESULT ShowFields() = 0;
};

struct ICvMAPITable : virtual ICvMAPITableBase {
    static constexpr TGUID IID = StringToGUID("{B461C468-C2DC-4A01-8808-5B33DFAA4BAD}");

    /// The entry of the row under the cursor.
    virtual HRESULT Get_EntryID(TCvMAPIEntryID& id) = 0;
};

struct ICvMAPIProperty : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{0591AB72-961C-4134-A999-247FD9C28738}");

    virtual HRESULT Get_PropDef(TCvMAPIPropDef& definition) = 0;
    virtual HRESULT Get_Name(std::string& name) = 0;
    virtual HRESULT Get_PropType(std::uint32_t& type) = 0;
    virtual HRESULT Get_Tag(std::uint32_t& tag) = 0;
    virtual HRESULT Get_Value(OleVariant& value) = 0;
    virtual HRESULT Get_AsString(std::string& text) = 0;
};

struct ICvMAPIProperties : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{DFE2B111-4328-4AE9-8D3F-6A947E3F758C}");

    virtual HRESULT Get_Item(int index, TComPtr<ICvMAPIProperty>& property) = 0;
    virtual HRESULT Get_Count(int& count) = 0;
};

// The provider makes none of these: the operations that would give one answer MAPI_E_NO_SUPPORT.
struct ICvMAPIAddressBook : virtual IDispatch {};
struct ICvMAPIAdminServices : virtual IDispatch {};
struct ICvMAPIExchangeManageStore : virtual IDispatch {};
struct ICvMAPIFormManager : virtual IDispatch {};
struct ICvMAPIProfileAdmin : virtual IDispatch {};
struct ICvMAPIProfSect : virtual IDispatch {};
struct ICvMAPIStatusTable : virtual ICvMAPITableBase {};

/// A store, a folder or a message.
struct ICvMAPIProp : virtual ICvMAPIWrapper {
    static constexpr TGUID IID = StringToGUID("{78868F56-4C50-4385-814E-34A616275FD0}");

    virtual HRESULT Get_EntryID(TCvMAPIEntryID& id) = 0;
    /// The values loaded so far. Without Extended MAPI a message starts with only those of its table row.
    virtual HRESULT Get_Properties(TComPtr<ICvMAPIProperties>& properties) = 0;
    /// Loads values afresh: those of the list, or all when it is null.
    virtual HRESULT GetPropValues(ICvMAPIPropList* list) = 0;
    /// Shows the properties in a modal form.
    virtual HRESULT ShowProperties() = 0;
    /// A text (in UTF-8) or binary value as a stream of its bytes, from the start. MAPI_E_NOT_FOUND when the object has
    /// no such value.
    virtual HRESULT OpenProperty(std::uint32_t tag, TComPtr<IStream>& stream) = 0;
    /// Changes a value, or adds it. The store keeps it from `SaveChanges` on; MAPI_E_NO_ACCESS for an object that was
    /// opened to read.
    virtual HRESULT SetPropValue(const TCvMAPIPropDef& definition, const OleVariant& value) = 0;
    virtual HRESULT SaveChanges() = 0;
};

struct ICvMAPIMessage : virtual ICvMAPIProp {
    static constexpr TGUID IID = StringToGUID("{573590A9-8B2F-46A0-BEB9-6C9C90B20B86}");

    /// One row for each attachment, with its number, name, content type and size.
    virtual HRESULT GetAttachmentTable(TComPtr<ICvMAPITable>& table) = 0;
    /// The attachment of that number, whose PR_ATTACH_DATA_BIN opens as a stream.
    virtual HRESULT OpenAttach(int number, TComPtr<ICvMAPIProp>& attachment) = 0;
};

struct ICvMAPIFolder : virtual ICvMAPIProp {
    static constexpr TGUID IID = StringToGUID("{8312EFC2-8011-4ACB-94F6-2C46973EE1BE}");

    /// The messages, and the folders directly below this one.
    virtual HRESULT GetContentsTable(TComPtr<ICvMAPITable>& table) = 0;
    virtual HRESULT GetHierarchyTable(TComPtr<ICvMAPITable>& table) = 0;
    /// A message that the folder holds once it has been saved.
    virtual HRESULT CreateMessage(TComPtr<ICvMAPIMessage>& message) = 0;
    virtual HRESULT DeleteMessage(const TCvMAPIEntryID& entryID) = 0;
};

struct ICvMAPIMsgStore : virtual ICvMAPIProp {
    static constexpr TGUID IID = StringToGUID("{E6A27C83-7833-4750-BD6A-8E567819A254}");

    /// `ftIPMRoot` is the folder above all others. MAPI_E_NOT_FOUND when the store has no such folder.
    virtual HRESULT OpenDefaultFolder(TCvMAPIFolderType type, TComPtr<ICvMAPIFolder>& folder) = 0;
};

}  // namespace corvane
