#pragma once

// The bases of the objects that belong to a session.

#include <functional>
#include <memory>
#include <vector>

#include "platform/com/AutoObject.h"
#include "platform/mapi/SessionInterfaces.h"

namespace corvane {

/// Keeps its session alive.
class TCvMAPIWrapper : public TImplements<TAutoObject, ICvMAPIWrapper> {
public:
    explicit TCvMAPIWrapper(ICvMAPISession& session) : FSession(&session) {}

    HRESULT QueryInterface(const TGUID& iid, TComPtr<IUnknown>& object) override;
    HRESULT Get_Session(TComPtr<ICvMAPISession>& session) override { return SafeAssign(session, FSession); }

    ICvMAPISession& GetSession() const { return *FSession; }

protected:
    /// The interface that the object is there for.
    virtual TGUID GetMainIntfID() const = 0;
    /// Whether the session is logged on. With `raiseError`, it raises ECvMAPIException when it is not.
    bool CheckActive(std::string_view operation, bool raiseError) const;

private:
    TComPtr<ICvMAPISession> FSession;
};

/// An object with properties.
class TCvMAPIProp : public TImplements<TCvMAPIWrapper, ICvMAPIProp> {
public:
    TCvMAPIProp(ICvMAPISession& session, std::vector<TCvMAPIPropValue> values);

    HRESULT Get_Properties(TComPtr<ICvMAPIProperties>& properties) override;
    HRESULT GetPropValues(ICvMAPIPropList* list) override;
    HRESULT ShowProperties() override;
    /// Loads all values first when the ones loaded so far lack it.
    HRESULT OpenProperty(std::uint32_t tag, TComPtr<IStream>& stream) override;
    /// MAPI_E_NO_ACCESS: what an object can change, it says so itself.
    HRESULT SetPropValue(const TCvMAPIPropDef& definition, const OleVariant& value) override;
    HRESULT SaveChanges() override;

protected:
    virtual std::vector<TCvMAPIPropValue> LoadAllValues() = 0;
    /// The values loaded so far.
    const std::vector<TCvMAPIPropValue>& Values() const { return FValues; }
    void SetValues(std::vector<TCvMAPIPropValue> values);

private:
    std::vector<TCvMAPIPropValue> FValues;
    TComPtr<ICvMAPIProperties> FProperties;
};

/// A stream over bytes of its own, which lives as long as its references.
TComPtr<IStream> CreateBytesStream(std::string bytes);

/// What every folder dialog keeps: its settings, and the answer for a successful `Execute` to fill in.
class TCvMAPIFolderDialogBase : public TCvMAPIWrapper, public virtual ICvMAPIFolderDialog {
public:
    using TCvMAPIWrapper::TCvMAPIWrapper;

    HRESULT Get_Caption(std::string& value) override { return SafeAssign(value, FCaption); }
    HRESULT Set_Caption(std::string_view value) override { return SafeAssign(FCaption, value); }
    HRESULT Get_InitialMsgStore(TCvMAPIEntryID& value) override { return SafeAssign(value, FInitialMsgStoreID); }
    HRESULT Set_InitialMsgStore(const TCvMAPIEntryID& value) override { return SafeAssign(FInitialMsgStoreID, value); }
    HRESULT Get_InitialFolder(TCvMAPIEntryID& value) override { return SafeAssign(value, FInitialFolderID); }
    HRESULT Set_InitialFolder(const TCvMAPIEntryID& value) override { return SafeAssign(FInitialFolderID, value); }
    HRESULT Get_FolderTypes(TCvMAPIFolderTypes& value) override { return SafeAssign(value, FFolderTypes); }
    HRESULT Set_FolderTypes(TCvMAPIFolderTypes value) override { return SafeAssign(FFolderTypes, value); }
    HRESULT Get_SelectedMsgStoreID(TCvMAPIEntryID& value) override { return SafeAssign(value, FSelectedMsgStoreID); }
    HRESULT Get_SelectedFolderID(TCvMAPIEntryID& value) override { return SafeAssign(value, FSelectedFolderID); }
    HRESULT Get_SelectedMsgStoreName(std::string& value) override { return SafeAssign(value, FSelectedMsgStoreName); }
    HRESULT Get_SelectedFolderName(std::string& value) override { return SafeAssign(value, FSelectedFolderName); }
    HRESULT Get_AllowSelectMsgStore(bool& value) override { return SafeAssign(value, FAllowSelectMsgStore); }
    HRESULT Set_AllowSelectMsgStore(bool value) override { return SafeAssign(FAllowSelectMsgStore, value); }

protected:
    TGUID GetMainIntfID() const override { return ICvMAPIFolderDialog::IID; }
    std::span<const TAutoMember> AutoMembers() const override;

    std::string FCaption;
    TCvMAPIEntryID FInitialMsgStoreID;
    TCvMAPIEntryID FInitialFolderID;
    TCvMAPIFolderTypes FFolderTypes = 0;
    TCvMAPIEntryID FSelectedMsgStoreID;
    TCvMAPIEntryID FSelectedFolderID;
    std::string FSelectedMsgStoreName;
    std::string FSelectedFolderName;
    bool FAllowSelectMsgStore = false;
};

}  // namespace corvane
