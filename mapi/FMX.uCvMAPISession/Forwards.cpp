#include "mapi/FMX.uCvMAPISession.h"

namespace corvane {

void TCvMAPISession::Logon() {
    OleCall(GetIntSession(), &ICvMAPISession::Logon);
}

bool TCvMAPISession::CompareEntryIDs(const TCvMAPIEntryID& entryID1, const TCvMAPIEntryID& entryID2) {
    return OleCall(GetIntSession(), &ICvMAPISession::CompareEntryIDs, entryID1, entryID2);
}

TComPtr<ICvMAPIWrapper> TCvMAPISession::FindEntry(const TCvMAPIEntryID& entryID, TCvMAPIObjectType& objType,
                                                  TCvMAPIAccessLevel accessLevel, bool forceOnline) {
    return OleCall(GetIntSession(), &ICvMAPISession::FindEntry, entryID, objType, accessLevel, forceOnline);
}

TComPtr<IUnknown> TCvMAPISession::OpenEntry(const TCvMAPIEntryID& entryID, const TGUID& iid, std::int32_t flags,
                                            TCvMAPIObjectType& objType) {
    return OleCall(GetIntSession(), &ICvMAPISession::OpenRawEntry, entryID, iid, flags, objType);
}

TComPtr<ICvMAPIWrapper> TCvMAPISession::OpenEntry(const TCvMAPIEntryID& entryID, TCvMAPIObjectType& objType,
                                                  TCvMAPIAccessLevel accessLevel, bool forceOnline) {
    return OleCall(GetIntSession(), &ICvMAPISession::OpenEntry, entryID, objType, accessLevel, forceOnline);
}

TComPtr<ICvMAPIProfileAdmin> TCvMAPISession::GetProfileAdmin() {
    return OleCall(GetIntSession(), &ICvMAPISession::GetProfileAdmin);
}

bool TCvMAPISession::HasDefaultProfile() {
    return OleCall(GetIntSession(), &ICvMAPISession::HasDefaultProfile);
}

std::string TCvMAPISession::GetDefaultProfile() {
    return OleCall(GetIntSession(), &ICvMAPISession::GetDefaultProfile);
}

std::string TCvMAPISession::GetProfiles(std::string_view delimeter) {
    return OleCall(GetIntSession(), &ICvMAPISession::GetProfiles, delimeter);
}

TComPtr<ICvMAPIProfSect> TCvMAPISession::OpenProfileSection(const TCvMAPIEntryID& profileUID,
                                                            TCvMAPIAccessLevel accessLevel) {
    return OleCall(GetIntSession(), &ICvMAPISession::OpenProfileSection, profileUID, accessLevel);
}

TComPtr<ICvMAPIStatusTable> TCvMAPISession::GetStatusTable() {
    return OleCall(GetIntSession(), &ICvMAPISession::GetStatusTable);
}

TComPtr<ICvMAPIAdminServices> TCvMAPISession::GetAdminServices() {
    return OleCall(GetIntSession(), &ICvMAPISession::GetAdminServices);
}

TComPtr<ICvMAPIAddressBook> TCvMAPISession::OpenAddressBook(bool suppressDialogs) {
    return OleCall(GetIntSession(), &ICvMAPISession::OpenAddressBook, suppressDialogs);
}

TComPtr<ICvMAPITable> TCvMAPISession::GetMsgStoresTable() {
    return OleCall(GetIntSession(), &ICvMAPISession::GetMsgStoresTable);
}

TCvMAPIEntryID TCvMAPISession::GetPublicFoldersMsgStoreID() {
    return OleCall(GetIntSession(), &ICvMAPISession::GetPublicFoldersMsgStoreID);
}

TCvMAPIEntryID TCvMAPISession::GetDefaultMsgStoreID() {
    return OleCall(GetIntSession(), &ICvMAPISession::GetDefaultMsgStoreID);
}

TComPtr<ICvMAPIMsgStore> TCvMAPISession::OpenMsgStore(const TCvMAPIEntryID& msgStoreID, TCvMAPIAccessLevel accessLevel,
                                                      bool forceOnline, bool temporary) {
    return OleCall(GetIntSession(), &ICvMAPISession::OpenMsgStore, msgStoreID, accessLevel, forceOnline, temporary);
}

TComPtr<ICvMAPIMsgStore> TCvMAPISession::OpenDefaultMsgStore(TCvMAPIAccessLevel accessLevel, bool forceOnline) {
    return OleCall(GetIntSession(), &ICvMAPISession::OpenDefaultMsgStore, accessLevel, forceOnline);
}

TComPtr<ICvMAPIExchangeManageStore> TCvMAPISession::OpenExchangeManageStore() {
    return OleCall(GetIntSession(), &ICvMAPISession::OpenExchangeManageStore);
}

TComPtr<ICvMAPIMsgStore> TCvMAPISession::OpenOtherUsersMsgStore(std::string_view userDN, TCvMAPIAccessLevel accessLevel,
                                                                bool takeOwnership, bool useAdminPrivilige) {
    return OleCall(GetIntSession(), &ICvMAPISession::OpenOtherUsersMsgStore, userDN, accessLevel, takeOwnership,
                   useAdminPrivilige);
}

void TCvMAPISession::FlushQueues(TCvMAPIFlushFlags flags) {
    OleCall(GetIntSession(), &ICvMAPISession::FlushQueues, flags);
}

TComPtr<ICvMAPIPropList> TCvMAPISession::CreatePropList() {
    return OleCall(GetIntSession(), &ICvMAPISession::CreatePropList);
}

TComPtr<ICvMAPIEntryIDList> TCvMAPISession::CreateEntryIDList() {
    return OleCall(GetIntSession(), &ICvMAPISession::CreateEntryIDList);
}

TComPtr<ICvMAPIPropValueList> TCvMAPISession::CreatePropValueList() {
    return OleCall(GetIntSession(), &ICvMAPISession::CreatePropValueList);
}

TComPtr<ICvMAPIValueList> TCvMAPISession::CreateValueList() {
    return OleCall(GetIntSession(), &ICvMAPISession::CreateValueList);
}

TComPtr<ICvMAPIMessage> TCvMAPISession::CreateMessage(TCvMAPIFolderType folderType, bool flag) {
    return OleCall(GetIntSession(), &ICvMAPISession::CreateMessage, folderType, flag);
}

TComPtr<ICvMAPIFormManager> TCvMAPISession::GetFormManager() {
    return OleCall(GetIntSession(), &ICvMAPISession::GetFormManager);
}

TComPtr<ICvMAPISessionInfo> TCvMAPISession::GetSessionInfo() {
    return OleCall(GetIntSession(), &ICvMAPISession::Get_SessionInfo);
}

HWND TCvMAPISession::GetParentWindowHandle() {
    return OleCall(GetIntSession(), &ICvMAPISession::Get_ParentWindowHandle);
}

void TCvMAPISession::SetParentWindowHandle(HWND window) {
    OleCall(GetIntSession(), &ICvMAPISession::Set_ParentWindowHandle, window);
}

void TCvMAPISession::Logoff() {
    if (HasIntSession())
        OleCall(GetIntSession(), &ICvMAPISession::Logoff);
}

HRESULT TCvMAPISession::CreateMsgFile(std::string_view fileName, std::string_view messageClass,
                                      TComPtr<ICvMAPIMessage>& message) {
    message = nullptr;
    return ComponentSafeCall(
        [&] { message = OleCall(GetIntSession(), &ICvMAPISession::CreateMsgFile, fileName, messageClass); });
}

HRESULT TCvMAPISession::OpenMsgFile(std::string_view fileName, TComPtr<ICvMAPIMessage>& message) {
    message = nullptr;
    return ComponentSafeCall([&] { message = OleCall(GetIntSession(), &ICvMAPISession::OpenMsgFile, fileName); });
}

TCvMAPIPropDefID TCvMAPISession::RegisterProp(std::string_view propName, const OleVariant& propID, TOleEnum propType,
                                              bool named, const TGUID& propSet) {
    if (!FLogonInfo.GetUseExtendedMAPI())
        throw CreateCvMAPIException(MAPI_E_NO_SUPPORT, "%s.%s is not supported by Simple MAPI!",
                                    {ClassName(), "RegisterProp"});
    return OleCall(GetIntSession(), &ICvMAPISession::RegisterProp, propName, propID, propType, named, propSet);
}

}  // namespace corvane
