#pragma once

// The place of each method in its interface. A session in another process is called by these places, so they are
// fixed: `QueryInterface` is 0, the methods of IDispatch take 3 to 6, and an interface's own methods start at 7, in the
// order in which they are declared here, after those of the interfaces it extends.

#include <tuple>
#include <type_traits>

#include "platform/mapi/SessionInterfaces.h"

namespace corvane {

template <auto Method>
struct TCvSlotTag {};

/// The methods of `Interface`, in the order of their places from `First` on.
template <class Interface, int First, auto... Methods>
struct TCvSlotList {
    using TInterface = Interface;
    static constexpr int cFirst = First;
    static constexpr int cCount = sizeof...(Methods);

    /// -1 for a method that the list lacks.
    template <auto Method>
    static constexpr int IndexOf() {
        int index = 0, found = -1;
        ((std::is_same_v<TCvSlotTag<Method>, TCvSlotTag<Methods>> ? void(found = index) : void(), ++index), ...);
        return found;
    }

    /// Calls `visit.template operator()<Method>(slot)` for each method.
    template <class Visit>
    static void ForEach(Visit&& visit) {
        int slot = First;
        (visit.template operator()<Methods>(slot++), ...);
    }
};

/// The list of an interface that extends `Base`.
template <class Base, class Interface, auto... Methods>
struct TCvSlotsAfter;
template <class BaseInterface, int First, auto... BaseMethods, class Interface, auto... Methods>
struct TCvSlotsAfter<TCvSlotList<BaseInterface, First, BaseMethods...>, Interface, Methods...> {
    using TList = TCvSlotList<Interface, First, BaseMethods..., Methods...>;
};

template <class Interface>
struct TCvSlots;

/// An interface's place for a method, checked by the compiler.
template <class Interface, auto Method>
constexpr int SlotOf() {
    using TList = typename TCvSlots<Interface>::TList;
    constexpr int cIndex = TList::template IndexOf<Method>();
    static_assert(cIndex >= 0, "The method has no place in the interface's list.");
    return TList::cFirst + cIndex;
}

template <class I>
using TCvDispatchSlots = TCvSlotList<I, 7>;

template <>
struct TCvSlots<ICvMAPISession> {
    using I = ICvMAPISession;
    using TList = TCvSlotList<
        I, 7, &I::Get_MAPIInfo, &I::Get_LogonInfo, &I::Get_LogoffInfo, &I::Get_Active, &I::Reserved11, &I::Logon,
        &I::Logoff, &I::GetAdminServices, &I::GetProfileAdmin, &I::GetStatusTable, &I::GetMsgStoresTable,
        &I::GetDefaultProfile, &I::GetProfiles, &I::Get_SessionInfo, &I::FlushQueues, &I::OpenProfileSection,
        &I::OpenMsgStore, &I::OpenDefaultMsgStore, &I::OpenRawEntry, &I::OpenExchangeManageStore, &I::OpenAddressBook,
        &I::GetFormManager, &I::CreateFolderDialog, &I::CreatePropList, &I::CreateEntryIDList, &I::CreatePropValueList,
        &I::CreateValueList, &I::RegisterProp, &I::CreateMessage, &I::CompareEntryIDs, &I::Reserved37,
        &I::GetDefaultMsgStoreID, &I::GetPublicFoldersMsgStoreID, &I::OpenEntry, &I::FindEntry,
        &I::Get_ParentWindowHandle, &I::Set_ParentWindowHandle, &I::Get_Version, &I::Get_MAPIClient, &I::Set_MAPIClient,
        &I::OpenOtherUsersMsgStore, &I::CreateMsgFile, &I::OpenMsgFile, &I::HasDefaultProfile, &I::Reserved51,
        &I::Uninitialize, &I::Reserved53, &I::UnloadProvider, &I::Get_ProviderLoaded, &I::Get_Initialized>;
};

// The places that the session component relies on.
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::Logon>() == 12);
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::GetAdminServices>() == 14);
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::GetMsgStoresTable>() == 17);
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::Get_SessionInfo>() == 20);
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::OpenRawEntry>() == 25);
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::CreateFolderDialog>() == 29);
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::RegisterProp>() == 34);
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::CompareEntryIDs>() == 36);
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::GetDefaultMsgStoreID>() == 38);
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::FindEntry>() == 41);
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::Get_Version>() == 44);
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::OpenOtherUsersMsgStore>() == 47);
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::HasDefaultProfile>() == 50);
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::Uninitialize>() == 52);
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::UnloadProvider>() == 54);
static_assert(SlotOf<ICvMAPISession, &ICvMAPISession::Get_Initialized>() == 56);
static_assert(TCvSlots<ICvMAPISession>::TList::cCount == 50);

template <>
struct TCvSlots<ICvMAPISessionDEvents> {
    using I = ICvMAPISessionDEvents;
    using TList =
        TCvSlotList<I, 7, &I::BeforeLogon, &I::AfterLogon, &I::BeforeLogoff, &I::AfterLogoff, &I::ShowLogonDialog,
                    &I::GetParentWindow, &I::GetProcessID, &I::GetAppHandle, &I::OutlookFlushQueues>;
};
static_assert(SlotOf<ICvMAPISessionDEvents, &ICvMAPISessionDEvents::GetParentWindow>() == 12);
static_assert(SlotOf<ICvMAPISessionDEvents, &ICvMAPISessionDEvents::OutlookFlushQueues>() == 15);

template <>
struct TCvSlots<ICvMAPILogonInfo> {
    using I = ICvMAPILogonInfo;
    using TList =
        TCvSlotList<I, 7, &I::Get_ProfileName, &I::Set_ProfileName, &I::Get_Password, &I::Set_Password,
                    &I::Get_UseExtendedMAPI, &I::Set_UseExtendedMAPI, &I::Get_Shared, &I::Set_Shared,
                    &I::Get_ProfileRequired, &I::Set_ProfileRequired, &I::Get_ForceDownload, &I::Set_ForceDownload,
                    &I::Get_ShowLogonDialog, &I::Set_ShowLogonDialog, &I::Get_NewSession, &I::Set_NewSession,
                    &I::Get_NoMail, &I::Set_NoMail, &I::Get_NTService, &I::Set_NTService, &I::Get_ShowPasswordDialog,
                    &I::Set_ShowPasswordDialog, &I::Get_ShowServiceDialog, &I::Set_ShowServiceDialog,
                    &I::Get_ShortTimeOut, &I::Set_ShortTimeOut, &I::Get_MultiThreadedNotifications,
                    &I::Set_MultiThreadedNotifications>;
};
static_assert(SlotOf<ICvMAPILogonInfo, &ICvMAPILogonInfo::Set_MultiThreadedNotifications>() == 34);

template <>
struct TCvSlots<ICvMAPILogoffInfo> {
    using I = ICvMAPILogoffInfo;
    using TList = TCvSlotList<I, 7, &I::Get_Shared, &I::Set_Shared, &I::Get_ShowLogoffDialog, &I::Set_ShowLogoffDialog>;
};

template <>
struct TCvSlots<ICvMAPIInfo> {
    using TList = TCvSlotList<ICvMAPIInfo, 7, &ICvMAPIInfo::Get_DefaultClient>;
};

template <>
struct TCvSlots<ICvMAPISessionInfo> {
    using I = ICvMAPISessionInfo;
    using TList = TCvSlotList<I, 7, &I::Get_ProfileName, &I::Get_ProcessID>;
};

template <>
struct TCvSlots<ICvMAPIFolderDialog> {
    using I = ICvMAPIFolderDialog;
    using TList = TCvSlotList<I, 7, &I::Execute, &I::Get_Caption, &I::Set_Caption, &I::Get_InitialMsgStore,
                              &I::Set_InitialMsgStore, &I::Get_InitialFolder, &I::Set_InitialFolder,
                              &I::Get_FolderTypes, &I::Set_FolderTypes, &I::Get_SelectedMsgStoreID,
                              &I::Get_SelectedFolderID, &I::Get_SelectedMsgStoreName, &I::Get_SelectedFolderName,
                              &I::Get_AllowSelectMsgStore, &I::Set_AllowSelectMsgStore>;
};
static_assert(SlotOf<ICvMAPIFolderDialog, &ICvMAPIFolderDialog::Set_AllowSelectMsgStore>() == 21);

template <>
struct TCvSlots<ICvMAPIValue> {
    using I = ICvMAPIValue;
    using TList = TCvSlotList<I, 7, &I::Get_Name, &I::Get_Value, &I::Get_AsString>;
};

template <>
struct TCvSlots<ICvMAPIValueList> {
    using I = ICvMAPIValueList;
    using TList = TCvSlotList<I, 7, &I::Get_Item, &I::Get_Count, &I::Add>;
};

template <>
struct TCvSlots<ICvMAPIPropList> {
    using I = ICvMAPIPropList;
    using TList = TCvSlotList<I, 7, &I::Get_Item, &I::Get_Count, &I::Add>;
};

template <>
struct TCvSlots<ICvMAPIEntryIDList> {
    using I = ICvMAPIEntryIDList;
    using TList = TCvSlotList<I, 7, &I::Get_Item, &I::Get_Count, &I::Add>;
};

template <>
struct TCvSlots<ICvMAPIPropValueList> {
    using I = ICvMAPIPropValueList;
    using TList = TCvSlotList<I, 7, &I::Get_Item, &I::Get_Count, &I::Add>;
};

template <>
struct TCvSlots<ICvMAPITableBase> {
    using I = ICvMAPITableBase;
    using TList =
        TCvSlotList<I, 7, &I::Get_Fields, &I::Rewind, &I::Next, &I::Previous, &I::Get_RowCount, &I::ShowFields>;
};

template <>
struct TCvSlots<ICvMAPITable> {
    using TList = TCvSlotsAfter<TCvSlots<ICvMAPITableBase>::TList, ICvMAPITable, &ICvMAPITable::Get_EntryID>::TList;
};

template <>
struct TCvSlots<ICvMAPIProperty> {
    using I = ICvMAPIProperty;
    using TList = TCvSlotList<I, 7, &I::Get_PropDef, &I::Get_Name, &I::Get_PropType, &I::Get_Tag, &I::Get_Value,
                              &I::Get_AsString>;
};

template <>
struct TCvSlots<ICvMAPIProperties> {
    using I = ICvMAPIProperties;
    using TList = TCvSlotList<I, 7, &I::Get_Item, &I::Get_Count>;
};

template <>
struct TCvSlots<ICvMAPIWrapper> {
    using TList = TCvSlotList<ICvMAPIWrapper, 7, &ICvMAPIWrapper::Get_Session>;
};

template <>
struct TCvSlots<ICvMAPIProp> {
    using I = ICvMAPIProp;
    using TList =
        TCvSlotsAfter<TCvSlots<ICvMAPIWrapper>::TList, I, &I::Get_EntryID, &I::Get_Properties, &I::GetPropValues,
                      &I::ShowProperties, &I::OpenProperty, &I::SetPropValue, &I::SaveChanges>::TList;
};

template <>
struct TCvSlots<ICvMAPIMessage> {
    using I = ICvMAPIMessage;
    using TList = TCvSlotsAfter<TCvSlots<ICvMAPIProp>::TList, I, &I::GetAttachmentTable, &I::OpenAttach>::TList;
};

template <>
struct TCvSlots<ICvMAPIFolder> {
    using I = ICvMAPIFolder;
    using TList = TCvSlotsAfter<TCvSlots<ICvMAPIProp>::TList, I, &I::GetContentsTable, &I::GetHierarchyTable,
                                &I::CreateMessage, &I::DeleteMessage>::TList;
};

template <>
struct TCvSlots<ICvMAPIMsgStore> {
    using TList =
        TCvSlotsAfter<TCvSlots<ICvMAPIProp>::TList, ICvMAPIMsgStore, &ICvMAPIMsgStore::OpenDefaultFolder>::TList;
};

/// IStream has no IDispatch, so its own methods start at 3.
template <>
struct TCvSlots<IStream> {
    using I = IStream;
    using TList = TCvSlotList<I, 3, &I::Read, &I::Write, &I::Seek, &I::SetSize, &I::CopyTo, &I::Commit, &I::Revert,
                              &I::LockRegion, &I::UnlockRegion, &I::Stat, &I::Clone>;
};

}  // namespace corvane
