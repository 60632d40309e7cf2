#include "platform/mapi/internal/Remote.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/mapi/Hooks.h"
#include "platform/mapi/LogonSettings.h"
#include "platform/mapi/Wrapper.h"
#include "platform/rtl/Immortal.h"
#include "platform/rtl/ScopeGuard.h"

namespace corvane {
namespace {

// ---- Proxies: each method calls the one of its place over there, apart from those that show a form or name the
// session, which this side answers itself.

template <class Interface>
class TProxy : public TImplements<TAutoObject, Interface>, protected TRemoteEnd<Interface> {
public:
    using TRemoteEnd<Interface>::TRemoteEnd;
};

class TRemoteValue final : public TProxy<ICvMAPIValue> {
public:
    using TProxy::TProxy;
    HRESULT Get_Name(std::string& name) override { return Remote<&ICvMAPIValue::Get_Name>(name); }
    HRESULT Get_Value(OleVariant& value) override { return Remote<&ICvMAPIValue::Get_Value>(value); }
    HRESULT Get_AsString(std::string& text) override { return Remote<&ICvMAPIValue::Get_AsString>(text); }
};

class TRemoteValueList final : public TProxy<ICvMAPIValueList> {
public:
    using TProxy::TProxy;
    HRESULT Get_Item(int index, TComPtr<ICvMAPIValue>& value) override {
        return Remote<&ICvMAPIValueList::Get_Item>(index, value);
    }
    HRESULT Get_Count(int& count) override { return Remote<&ICvMAPIValueList::Get_Count>(count); }
    HRESULT Add(std::string_view name, const OleVariant& value) override {
        return Remote<&ICvMAPIValueList::Add>(name, value);
    }
};

template <class Interface, class Item>
class TRemoteList final : public TProxy<Interface> {
public:
    using TProxy<Interface>::TProxy;
    HRESULT Get_Item(int index, Item& item) override {
        return this->template Remote<&Interface::Get_Item>(index, item);
    }
    HRESULT Get_Count(int& count) override { return this->template Remote<&Interface::Get_Count>(count); }
    HRESULT Add(const Item& item) override { return this->template Remote<&Interface::Add>(item); }
};

class TRemotePropValueList final : public TProxy<ICvMAPIPropValueList> {
public:
    using TProxy::TProxy;
    HRESULT Get_Item(int index, TComPtr<ICvMAPIProperty>& property) override {
        return Remote<&I::Get_Item>(index, property);
    }
    HRESULT Get_Count(int& count) override { return Remote<&I::Get_Count>(count); }
    HRESULT Add(const TCvMAPIPropDef& definition, const OleVariant& value) override {
        return Remote<&I::Add>(definition, value);
    }

private:
    using I = ICvMAPIPropValueList;
};

class TRemoteProperty final : public TProxy<ICvMAPIProperty> {
public:
    using TProxy::TProxy;
    HRESULT Get_PropDef(TCvMAPIPropDef& definition) override { return Remote<&I::Get_PropDef>(definition); }
    HRESULT Get_Name(std::string& name) override { return Remote<&I::Get_Name>(name); }
    HRESULT Get_PropType(std::uint32_t& type) override { return Remote<&I::Get_PropType>(type); }
    HRESULT Get_Tag(std::uint32_t& tag) override { return Remote<&I::Get_Tag>(tag); }
    HRESULT Get_Value(OleVariant& value) override { return Remote<&I::Get_Value>(value); }
    HRESULT Get_AsString(std::string& text) override { return Remote<&I::Get_AsString>(text); }

private:
    using I = ICvMAPIProperty;
};

class TRemoteProperties final : public TProxy<ICvMAPIProperties> {
public:
    using TProxy::TProxy;
    HRESULT Get_Item(int index, TComPtr<ICvMAPIProperty>& property) override {
        return Remote<&ICvMAPIProperties::Get_Item>(index, property);
    }
    HRESULT Get_Count(int& count) override { return Remote<&ICvMAPIProperties::Get_Count>(count); }
};

class TRemoteTable final : public TImplements<TAutoObject, ICvMAPITableBase, ICvMAPITable>,
                           protected TRemoteEnd<ICvMAPITable> {
public:
    using TRemoteEnd::TRemoteEnd;
    HRESULT Get_Fields(TComPtr<ICvMAPIValueList>& fields) override { return Remote<&I::Get_Fields>(fields); }
    HRESULT Rewind() override { return Remote<&I::Rewind>(); }
    HRESULT Next() override { return Remote<&I::Next>(); }
    HRESULT Previous() override { return Remote<&I::Previous>(); }
    HRESULT Get_RowCount(int& count) override { return Remote<&I::Get_RowCount>(count); }
    HRESULT Get_EntryID(TCvMAPIEntryID& id) override { return Remote<&ICvMAPITable::Get_EntryID>(id); }

    /// The form is shown on this side.
    HRESULT ShowFields() override {
        const TShowFieldsProc show = GetMAPIHooks().ShowFields;
        if (!show)
            return NoSupport("ShowFields");
        return MAPICall([&] {
            OleCheck(Rewind());
            const TScopeGuard rewind([&] { Rewind(); });
            show(this);
        });
    }

private:
    using I = ICvMAPITableBase;
};

class TRemoteStream final : public TImplements<TInterfacedObject, IStream>, protected TRemoteEnd<IStream> {
public:
    using TRemoteEnd::TRemoteEnd;
    HRESULT Read(std::span<std::byte> buffer, size_t& read) override { return Remote<&I::Read>(buffer, read); }
    HRESULT Write(std::span<const std::byte> bytes, size_t& written) override {
        return Remote<&I::Write>(bytes, written);
    }
    HRESULT Seek(std::int64_t offset, TSeekOrigin origin, std::int64_t& position) override {
        return Remote<&I::Seek>(offset, origin, position);
    }
    HRESULT SetSize(TStreamSize size) override { return Remote<&I::SetSize>(size); }
    HRESULT CopyTo(IStream& destination, std::uint64_t count, std::uint64_t& read, std::uint64_t& written) override {
        return Remote<&I::CopyTo>(destination, count, read, written);
    }
    HRESULT Commit(std::uint32_t flags) override { return Remote<&I::Commit>(flags); }
    HRESULT Revert() override { return Remote<&I::Revert>(); }
    HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t lockType) override {
        return Remote<&I::LockRegion>(offset, count, lockType);
    }
    HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t lockType) override {
        return Remote<&I::UnlockRegion>(offset, count, lockType);
    }
    HRESULT Stat(TStatStg& status) override { return Remote<&I::Stat>(status); }
    HRESULT Clone(TComPtr<IStream>& copy) override { return Remote<&I::Clone>(copy); }

private:
    using I = IStream;
};

/// A store, a folder, a message or an attachment. It belongs to the session of this side, and shows its properties
/// on this side.
template <class Interface>
class TRemoteProp : public TCvMAPIProp, public virtual Interface, protected TRemoteEnd<Interface> {
public:
    TRemoteProp(TComPtr<IRemoteCall> remote, const TWireContext& context)
        : TCvMAPIProp(RequireSession(context), {}), TRemoteEnd<Interface>(std::move(remote), context) {}

    HRESULT Get_EntryID(TCvMAPIEntryID& id) override { return this->template Remote<&I::Get_EntryID>(id); }
    HRESULT Get_Properties(TComPtr<ICvMAPIProperties>& properties) override {
        return this->template Remote<&I::Get_Properties>(properties);
    }
    HRESULT GetPropValues(ICvMAPIPropList* list) override { return this->template Remote<&I::GetPropValues>(list); }
    HRESULT OpenProperty(std::uint32_t tag, TComPtr<IStream>& stream) override {
        return this->template Remote<&I::OpenProperty>(tag, stream);
    }
    HRESULT SetPropValue(const TCvMAPIPropDef& definition, const OleVariant& value) override {
        return this->template Remote<&I::SetPropValue>(definition, value);
    }
    HRESULT SaveChanges() override { return this->template Remote<&I::SaveChanges>(); }

protected:
    TGUID GetMainIntfID() const override { return Interface::IID; }
    std::vector<TCvMAPIPropValue> LoadAllValues() override { return {}; }  // GetPropValues goes there instead

private:
    using I = ICvMAPIProp;

    static ICvMAPISession& RequireSession(const TWireContext& context) {
        CvAssert(context.Session != nullptr, "An object of a store can only come from the server!");
        return *context.Session;
    }
};

class TRemoteMessage final : public TRemoteProp<ICvMAPIMessage> {
public:
    using TRemoteProp::TRemoteProp;
    HRESULT GetAttachmentTable(TComPtr<ICvMAPITable>& table) override {
        return Remote<&ICvMAPIMessage::GetAttachmentTable>(table);
    }
    HRESULT OpenAttach(int number, TComPtr<ICvMAPIProp>& attachment) override {
        return Remote<&ICvMAPIMessage::OpenAttach>(number, attachment);
    }
};

class TRemoteFolder final : public TRemoteProp<ICvMAPIFolder> {
public:
    using TRemoteProp::TRemoteProp;
    HRESULT GetContentsTable(TComPtr<ICvMAPITable>& table) override { return Remote<&I::GetContentsTable>(table); }
    HRESULT GetHierarchyTable(TComPtr<ICvMAPITable>& table) override { return Remote<&I::GetHierarchyTable>(table); }
    HRESULT CreateMessage(TComPtr<ICvMAPIMessage>& message) override { return Remote<&I::CreateMessage>(message); }
    HRESULT DeleteMessage(const TCvMAPIEntryID& entryID) override { return Remote<&I::DeleteMessage>(entryID); }

private:
    using I = ICvMAPIFolder;
};

class TRemoteMsgStore final : public TRemoteProp<ICvMAPIMsgStore> {
public:
    using TRemoteProp::TRemoteProp;
    HRESULT OpenDefaultFolder(TCvMAPIFolderType type, TComPtr<ICvMAPIFolder>& folder) override {
        return Remote<&ICvMAPIMsgStore::OpenDefaultFolder>(type, folder);
    }
};

/// The values of the logon settings over there.
class TRemoteLogonValues : protected TRemoteEnd<ICvMAPILogonInfo> {
public:
    using TRemoteEnd::TRemoteEnd;

protected:
    template <auto Getter, class Value>
    HRESULT Get(Value& value) const {
        return Remote<Getter>(value);
    }
    template <auto Setter, class Value>
    HRESULT Set(Value value) const {
        return Remote<Setter>(value);
    }
};

class TRemoteLogonInfo final : public TCvMAPILogonInfoOf<TAutoObject, TRemoteLogonValues> {
public:
    using TCvMAPILogonInfoOf::TCvMAPILogonInfoOf;

    HRESULT QueryInterface(const TGUID& iid, TComPtr<IUnknown>& object) override {
        if (iid == ICvMAPILogonInfo::IID)
            return SafeAssign(object, this);
        return TAutoObject::QueryInterface(iid, object);
    }
};

class TRemoteLogoffInfo final : public TProxy<ICvMAPILogoffInfo> {
public:
    using TProxy::TProxy;
    HRESULT Get_Shared(bool& value) override { return Remote<&I::Get_Shared>(value); }
    HRESULT Set_Shared(bool value) override { return Remote<&I::Set_Shared>(value); }
    HRESULT Get_ShowLogoffDialog(bool& value) override { return Remote<&I::Get_ShowLogoffDialog>(value); }
    HRESULT Set_ShowLogoffDialog(bool value) override { return Remote<&I::Set_ShowLogoffDialog>(value); }

private:
    using I = ICvMAPILogoffInfo;
};

class TRemoteMAPIInfo final : public TProxy<ICvMAPIInfo> {
public:
    using TProxy::TProxy;
    HRESULT Get_DefaultClient(std::string& name) override { return Remote<&ICvMAPIInfo::Get_DefaultClient>(name); }
};

class TRemoteSessionInfo final : public TProxy<ICvMAPISessionInfo> {
public:
    using TProxy::TProxy;
    HRESULT Get_ProfileName(std::string& name) override { return Remote<&I::Get_ProfileName>(name); }
    HRESULT Get_ProcessID(std::uint32_t& id) override { return Remote<&I::Get_ProcessID>(id); }

private:
    using I = ICvMAPISessionInfo;
};

/// It takes sinks, but never asks them: the server's dialog has nothing to pick from.
class TRemoteFolderDialog final : public TProxy<ICvMAPIFolderDialog> {
public:
    TRemoteFolderDialog(TComPtr<IRemoteCall> remote, const TWireContext& context) : TProxy(std::move(remote), context) {
        CreateConnectionPoint(ICvMAPIFolderDialogDEvents::IID);
    }

    HRESULT Execute(bool& chosen) override { return Remote<&I::Execute>(chosen); }
    HRESULT Get_Caption(std::string& value) override { return Remote<&I::Get_Caption>(value); }
    HRESULT Set_Caption(std::string_view value) override { return Remote<&I::Set_Caption>(value); }
    HRESULT Get_InitialMsgStore(TCvMAPIEntryID& value) override { return Remote<&I::Get_InitialMsgStore>(value); }
    HRESULT Set_InitialMsgStore(const TCvMAPIEntryID& value) override { return Remote<&I::Set_InitialMsgStore>(value); }
    HRESULT Get_InitialFolder(TCvMAPIEntryID& value) override { return Remote<&I::Get_InitialFolder>(value); }
    HRESULT Set_InitialFolder(const TCvMAPIEntryID& value) override { return Remote<&I::Set_InitialFolder>(value); }
    HRESULT Get_FolderTypes(TCvMAPIFolderTypes& value) override { return Remote<&I::Get_FolderTypes>(value); }
    HRESULT Set_FolderTypes(TCvMAPIFolderTypes value) override { return Remote<&I::Set_FolderTypes>(value); }
    HRESULT Get_SelectedMsgStoreID(TCvMAPIEntryID& value) override { return Remote<&I::Get_SelectedMsgStoreID>(value); }
    HRESULT Get_SelectedFolderID(TCvMAPIEntryID& value) override { return Remote<&I::Get_SelectedFolderID>(value); }
    HRESULT Get_SelectedMsgStoreName(std::string& value) override {
        return Remote<&I::Get_SelectedMsgStoreName>(value);
    }
    HRESULT Get_SelectedFolderName(std::string& value) override { return Remote<&I::Get_SelectedFolderName>(value); }
    HRESULT Get_AllowSelectMsgStore(bool& value) override { return Remote<&I::Get_AllowSelectMsgStore>(value); }
    HRESULT Set_AllowSelectMsgStore(bool value) override { return Remote<&I::Set_AllowSelectMsgStore>(value); }

private:
    using I = ICvMAPIFolderDialog;
};

/// The client's sink, as the server sees it. The client puts its own session in place of the one named here.
class TRemoteSessionEvents final : public TProxy<ICvMAPISessionDEvents> {
public:
    using TProxy::TProxy;
    HRESULT BeforeLogon(ICvMAPISession& session) override { return Remote<&I::BeforeLogon>(session); }
    HRESULT AfterLogon(ICvMAPISession& session) override { return Remote<&I::AfterLogon>(session); }
    HRESULT BeforeLogoff(ICvMAPISession& session) override { return Remote<&I::BeforeLogoff>(session); }
    HRESULT AfterLogoff(ICvMAPISession& session) override { return Remote<&I::AfterLogoff>(session); }
    HRESULT ShowLogonDialog(ICvMAPISession& session, std::string_view profiles, bool askPassword, std::string& profile,
                            std::string& password) override {
        return Remote<&I::ShowLogonDialog>(session, profiles, askPassword, profile, password);
    }
    HRESULT GetParentWindow(ICvMAPISession& session, HWND& window) override {
        return Remote<&I::GetParentWindow>(session, window);
    }
    /// This one is asked on the client's side, and arrives as WatchClient.
    HRESULT GetProcessID(ICvMAPISession&, int&, std::uint32_t&) override { return E_NOTIMPL; }
    HRESULT GetAppHandle(ICvMAPISession& session, HWND& window) override {
        return Remote<&I::GetAppHandle>(session, window);
    }
    HRESULT OutlookFlushQueues(ICvMAPISession& session) override { return Remote<&I::OutlookFlushQueues>(session); }

private:
    using I = ICvMAPISessionDEvents;
};

class TRemoteServer final : public TProxy<ICvMAPIServer> {
public:
    using TProxy::TProxy;
    HRESULT CreateSession(ICvMAPISessionDEvents& events, TComPtr<IRemoteCall>& session) override {
        return Remote<&ICvMAPIServer::CreateSession>(events, session);
    }
    HRESULT WatchClient(std::uint32_t processID, int checkInterval) override {
        return Remote<&ICvMAPIServer::WatchClient>(processID, checkInterval);
    }
};

// ---- The kinds of objects that cross, each with its stub and its proxy.

struct TKind {
    TGUID IID;
    /// An interface that others extend is sent as the most derived one that the object has.
    bool IsBase;
    TComPtr<IDispatch> (*MakeStub)(IUnknown& object, const TWireContext& context);
    TComPtr<IUnknown> (*MakeProxy)(const TComPtr<IRemoteCall>& remote, const TWireContext& context);
};

template <class Interface, class Proxy, bool IsBase = false>
constexpr TKind Kind() {
    return {Interface::IID, IsBase,
            [](IUnknown& object, const TWireContext& context) -> TComPtr<IDispatch> {
                return MakeCom<TSlotStub<Interface>>(Query<Interface>(object), context);
            },
            [](const TComPtr<IRemoteCall>& remote, const TWireContext& context) -> TComPtr<IUnknown> {
                if constexpr (std::is_same_v<Proxy, IRemoteCall>)
                    return remote;
                else
                    return MakeCom<Proxy>(remote, context);
            }};
}

/// A stub that is sent as it is. The session goes so, since each side has its own object for it.
constexpr TKind cRemoteCallKind{
    IRemoteCall::IID, false, [](IUnknown& object, const TWireContext&) { return Query<IDispatch>(object); },
    [](const TComPtr<IRemoteCall>& remote, const TWireContext&) -> TComPtr<IUnknown> { return remote; }};

/// The most derived first.
constexpr TKind cKinds[] = {
    Kind<ICvMAPIMsgStore, TRemoteMsgStore>(),
    Kind<ICvMAPIFolder, TRemoteFolder>(),
    Kind<ICvMAPIMessage, TRemoteMessage>(),
    Kind<ICvMAPIProp, TRemoteProp<ICvMAPIProp>, true>(),
    Kind<ICvMAPITable, TRemoteTable>(),
    Kind<ICvMAPIValueList, TRemoteValueList>(),
    Kind<ICvMAPIValue, TRemoteValue>(),
    Kind<ICvMAPIProperties, TRemoteProperties>(),
    Kind<ICvMAPIProperty, TRemoteProperty>(),
    Kind<ICvMAPIPropList, TRemoteList<ICvMAPIPropList, TCvMAPIPropDef>>(),
    Kind<ICvMAPIEntryIDList, TRemoteList<ICvMAPIEntryIDList, TCvMAPIEntryID>>(),
    Kind<ICvMAPIPropValueList, TRemotePropValueList>(),
    Kind<IStream, TRemoteStream>(),
    Kind<ICvMAPIFolderDialog, TRemoteFolderDialog>(),
    Kind<ICvMAPILogonInfo, TRemoteLogonInfo>(),
    Kind<ICvMAPILogoffInfo, TRemoteLogoffInfo>(),
    Kind<ICvMAPIInfo, TRemoteMAPIInfo>(),
    Kind<ICvMAPISessionInfo, TRemoteSessionInfo>(),
    Kind<ICvMAPISessionDEvents, TRemoteSessionEvents>(),
    Kind<ICvMAPIServer, TRemoteServer>(),
    cRemoteCallKind,
};

constexpr TGUID cNoKind{};

constexpr bool EachKindHasItsOwnIID() {
    for (size_t i = 0; i < std::size(cKinds); ++i)
        for (size_t j = 0; j < i; ++j)
            if (cKinds[i].IID == cKinds[j].IID || cKinds[i].IID == cNoKind)
                return false;
    return true;
}
static_assert(EachKindHasItsOwnIID(), "The other process tells the kinds of objects by their IIDs.");

const TKind& KindOf(IUnknown& object, const TGUID& declared) {
    const auto has = [&](const TKind& kind) {
        TComPtr<IUnknown> found;
        return !Failed(object.QueryInterface(kind.IID, found)) && found;
    };
    const auto* exact = std::ranges::find(cKinds, declared, &TKind::IID);
    if (exact != std::end(cKinds) && !exact->IsBase && has(*exact))
        return *exact;
    const auto* found = std::ranges::find_if(cKinds, has);
    if (found == std::end(cKinds))
        throw EOleException("This object cannot be handed to the other process!", E_NOINTERFACE);
    return *found;
}

}  // namespace

const OleVariant& TWireReader::Take() {
    if (FNext >= FValues.size())
        throw EOleException("The other process sent too few values!", DISP_E_BADPARAMCOUNT);
    return FValues[FNext++];
}

// An object's kind travels as its interface's IID, which no change of the table can renumber.
void PutObject(TWireWriter& writer, IUnknown* object, const TGUID& declared) {
    if (!object) {
        wire::TCodec<TGUID>::Put(writer, cNoKind);
        writer.Put(TComPtr<IDispatch>());
        return;
    }
    const TKind& kind = KindOf(*object, declared);
    wire::TCodec<TGUID>::Put(writer, kind.IID);
    writer.Put(kind.MakeStub(*object, writer.Context));
}

TComPtr<IUnknown> TakeObject(TWireReader& reader, const TGUID& iid) {
    TGUID kindID;
    wire::TCodec<TGUID>::Take(reader, kindID);
    const TComPtr<IDispatch> remote = reader.Take().As<TComPtr<IDispatch>>();
    if (kindID == cNoKind || !remote)
        return nullptr;
    const auto* kind = std::ranges::find(cKinds, kindID, &TKind::IID);
    if (kind == std::end(cKinds))
        throw EOleException("The other process sent an object of an unknown kind!", DISP_E_TYPEMISMATCH);
    const TComPtr<IUnknown> proxy = kind->MakeProxy(Query<IRemoteCall>(*remote), reader.Context);
    TComPtr<IUnknown> object;
    OleCheck(proxy->QueryInterface(iid, object));
    return object;
}

namespace wire {

void TCodec<TGUID>::Take(TWireReader& reader, TGUID& value) {
    const TBlob* bytes = reader.Take().Blob();
    if (!bytes || bytes->Bytes.size() != value.Bytes.size())
        throw EOleException("The other process sent no GUID!", DISP_E_TYPEMISMATCH);
    std::ranges::copy(bytes->Bytes, value.Bytes.begin());
}

void TCodec<TCvMAPIPropDef>::Put(TWireWriter& writer, const TCvMAPIPropDef& value) {
    writer.Put(value.Tag);
    writer.Put(std::string(value.Name));
    writer.Put(value.NameID);
    TCodec<TGUID>::Put(writer, value.PropSet);
}

void TCodec<TCvMAPIPropDef>::Take(TWireReader& reader, TCvMAPIPropDef& value) {
    value.Tag = reader.Take().As<std::uint32_t>();
    value.Name = InternPropName(reader.Take().As<std::string>());
    value.NameID = reader.Take().As<std::uint32_t>();
    TCodec<TGUID>::Take(reader, value.PropSet);
}

namespace {

void CheckBufferSize(size_t size) {
    if (size > cMaxRemoteBufferSize)
        throw EOleException(
            fmt::format("A buffer of {} bytes is larger than a call to the other process may carry!", size),
            E_INVALIDARG);
}

}  // namespace

void TParam<std::span<std::byte>>::PutArgument(TWireWriter& writer, std::span<std::byte> value) {
    CheckBufferSize(value.size());
    writer.Put(value.size());
}

void TParam<std::span<std::byte>>::TakeArgument(TWireReader& reader, std::string& value) {
    const auto size = reader.Take().As<size_t>();
    CheckBufferSize(size);
    value.resize(size);
}

size_t TParam<std::span<std::byte>>::TakeResult(TWireReader& reader, std::span<std::byte> value) {
    const TBlob* bytes = reader.Take().Blob();
    if (!bytes)
        throw EOleException("The other process sent no bytes!", DISP_E_TYPEMISMATCH);
    if (bytes->Bytes.size() > value.size())
        throw EOleException("The other process sent more bytes than the buffer holds!", DISP_E_TYPEMISMATCH);
    std::memcpy(value.data(), bytes->Bytes.data(), bytes->Bytes.size());
    return bytes->Bytes.size();
}

void CheckFilled(size_t claimed, size_t received) {
    if (claimed > received)
        throw EOleException("The other process says that it filled more of the buffer than it sent!",
                            DISP_E_TYPEMISMATCH);
}

}  // namespace wire

TComPtr<ICvMAPIServer> StartMAPIServer(const std::string& programPath, const TWireContext& context) {
    const TComPtr<IDispatch> root = CoStartLocalServer(programPath);
    return MakeCom<TRemoteServer>(Query<IRemoteCall>(*root), context);
}

}  // namespace corvane
