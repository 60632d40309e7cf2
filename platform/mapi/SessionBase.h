#pragma once

#include "platform/com/AutoObject.h"
#include "platform/mapi/SessionInterfaces.h"

namespace corvane {

/// What all sessions share: the connection point for ICvMAPISessionDEvents, and MAPI_E_NO_SUPPORT from each operation
/// that not every session has.
class TCvMAPISessionBase : public TImplements<TAutoObject, ICvMAPISession> {
public:
    HRESULT GetAdminServices(TComPtr<ICvMAPIAdminServices>&) override { return NoSupport(__func__); }
    HRESULT GetProfileAdmin(TComPtr<ICvMAPIProfileAdmin>&) override { return NoSupport(__func__); }
    HRESULT GetStatusTable(TComPtr<ICvMAPIStatusTable>&) override { return NoSupport(__func__); }
    HRESULT GetMsgStoresTable(TComPtr<ICvMAPITable>&) override { return NoSupport(__func__); }
    HRESULT OpenProfileSection(const TCvMAPIEntryID&, TCvMAPIAccessLevel, TComPtr<ICvMAPIProfSect>&) override {
        return NoSupport(__func__);
    }
    HRESULT OpenMsgStore(const TCvMAPIEntryID&, TCvMAPIAccessLevel, bool, bool, TComPtr<ICvMAPIMsgStore>&) override {
        return NoSupport(__func__);
    }
    HRESULT OpenDefaultMsgStore(TCvMAPIAccessLevel, bool, TComPtr<ICvMAPIMsgStore>&) override {
        return NoSupport(__func__);
    }
    HRESULT OpenRawEntry(const TCvMAPIEntryID&, const TGUID&, std::int32_t, TCvMAPIObjectType&,
                         TComPtr<IUnknown>&) override {
        return NoSupport(__func__);
    }
    HRESULT OpenExchangeManageStore(TComPtr<ICvMAPIExchangeManageStore>&) override { return NoSupport(__func__); }
    HRESULT OpenAddressBook(bool, TComPtr<ICvMAPIAddressBook>&) override { return NoSupport(__func__); }
    HRESULT GetFormManager(TComPtr<ICvMAPIFormManager>&) override { return NoSupport(__func__); }
    HRESULT CreatePropList(TComPtr<ICvMAPIPropList>&) override { return NoSupport(__func__); }
    HRESULT CreateEntryIDList(TComPtr<ICvMAPIEntryIDList>&) override { return NoSupport(__func__); }
    HRESULT CreatePropValueList(TComPtr<ICvMAPIPropValueList>&) override { return NoSupport(__func__); }
    HRESULT CreateValueList(TComPtr<ICvMAPIValueList>&) override { return NoSupport(__func__); }
    HRESULT RegisterProp(std::string_view, const OleVariant&, TOleEnum, bool, const TGUID&,
                         TCvMAPIPropDefID&) override {
        return NoSupport(__func__);
    }
    HRESULT CreateMessage(TCvMAPIFolderType, bool, TComPtr<ICvMAPIMessage>&) override { return NoSupport(__func__); }
    HRESULT GetPublicFoldersMsgStoreID(TCvMAPIEntryID&) override { return NoSupport(__func__); }
    HRESULT OpenEntry(const TCvMAPIEntryID&, TCvMAPIObjectType&, TCvMAPIAccessLevel, bool,
                      TComPtr<ICvMAPIWrapper>&) override {
        return NoSupport(__func__);
    }
    HRESULT FindEntry(const TCvMAPIEntryID&, TCvMAPIObjectType&, TCvMAPIAccessLevel, bool,
                      TComPtr<ICvMAPIWrapper>&) override {
        return NoSupport(__func__);
    }
    HRESULT OpenOtherUsersMsgStore(std::string_view, TCvMAPIAccessLevel, bool, bool,
                                   TComPtr<ICvMAPIMsgStore>&) override {
        return NoSupport(__func__);
    }
    HRESULT CreateMsgFile(std::string_view, std::string_view, TComPtr<ICvMAPIMessage>&) override {
        return NoSupport(__func__);
    }
    HRESULT OpenMsgFile(std::string_view, TComPtr<ICvMAPIMessage>&) override { return NoSupport(__func__); }
    HRESULT Reserved11() override { return NoSupport(__func__); }
    HRESULT Reserved37() override { return NoSupport(__func__); }
    HRESULT Reserved51() override { return NoSupport(__func__); }
    HRESULT Reserved53() override { return NoSupport(__func__); }

    /// Whether an object lists all of its properties only after GetPropValues, as it does without Extended MAPI.
    virtual bool MustFetchValuesFirst() const = 0;

protected:
    /// A sink is connecting. Raising refuses it.
    virtual void SinkConnecting(ICvMAPISessionDEvents&) {}

    TConnectionPoint& FEvents =
        CreateConnectionPoint(ICvMAPISessionDEvents::IID, [this](IUnknown& sink, bool connecting) {
            if (connecting)
                SinkConnecting(*Query<ICvMAPISessionDEvents>(sink));
        });
};

}  // namespace corvane
