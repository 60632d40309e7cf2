#pragma once

#include "mapi/FMX.uCvMAPISession.h"

namespace corvane {

enum TCvMAPIDisplayFolderType : std::uint8_t {
    dftUnknown,
    dftInbox,
    dftOutbox,
    dftDeleted,
    dftSentItems,
    dftIPMRoot,
    dftSearch,
    dftCommon,
    dftPersonal,
    dftContact,
    dftAppointment,
    dftJournal,
    dftStickyNote,
    dftTask,
    dftDraft,
    dftSyncIssues,
    dftJunkFolder,
};
void Describe(TCvTypeBuilder<TCvMAPIDisplayFolderType>& type);
using TCvMAPIDisplayFolderTypes = TCvSet<TCvMAPIDisplayFolderType>;

using TCvIsValidMessageStore = std::function<void(TObject& sender, ICvMAPIMsgStore& msgStore, bool& isValid)>;
using TCvIsValidFolder = std::function<void(TObject& sender, ICvMAPIFolder& folder, bool& isValid)>;

/// Runs the folder dialog that a session supplies.
class TCvMAPIFolderDialog : public TComponent, public TImplements<TComponentDispatch, ICvMAPIFolderDialogDEvents> {
public:
    /// Every kind but the inbox.
    static constexpr auto cDefaultFolderTypes = TCvMAPIDisplayFolderTypes::FromMask(0x1FFFD);

    using TComponent::TComponent;

    /// Whether the user chose a folder; if not, the four results stay as they were. Raises ECvMAPIException without a
    /// session.
    bool Execute();

    /// Null again once that component is destroyed.
    TCvMAPISession* GetMAPISession() const { return FMAPISession; }
    void SetMAPISession(TCvMAPISession* value);

    const TCvMAPIEntryID& GetMsgStoreID() const { return FSelectedMsgStoreID; }
    const TCvMAPIString& GetMsgStoreName() const { return FSelectedMsgStoreName; }
    const TCvMAPIEntryID& GetFolderID() const { return FSelectedFolderID; }
    const TCvMAPIString& GetFolderName() const { return FSelectedFolderName; }

    TCvMAPIString Caption = "Select a folder..";
    TCvMAPIEntryID InitialMsgStoreID;
    TCvMAPIEntryID InitialFolderID;
    bool AllowSelectMsgStore = true;
    TCvMAPIDisplayFolderTypes DisplayFolderTypes = cDefaultFolderTypes;

    TCvIsValidMessageStore OnIsValidMessageStore;
    TCvIsValidFolder OnIsValidFolder;

    static void Describe(TCvTypeBuilder<TCvMAPIFolderDialog, TComponent>& type);

protected:
    void Notification(TComponent& component, TOperation operation) override;

private:
    HRESULT IsValidMessageStore(ICvMAPIFolderDialog&, ICvMAPIMsgStore& msgStore, bool& isValid) override;
    HRESULT IsValidFolder(ICvMAPIFolderDialog&, ICvMAPIFolder& folder, bool& isValid) override;

    bool Run(const TComPtr<ICvMAPIFolderDialog>& dialog);

    TCvMAPISession* FMAPISession = nullptr;
    /// The same object, for comparing with one that is being destroyed and is only a component any more.
    TComponent* FSessionComponent = nullptr;
    TCvMAPIEntryID FSelectedMsgStoreID;
    TCvMAPIString FSelectedMsgStoreName;
    TCvMAPIEntryID FSelectedFolderID;
    TCvMAPIString FSelectedFolderName;
};

}  // namespace corvane
