#include "mapi/FMX.uCvMAPISession/Settings.h"

#include "mapi/FMX.uCvMAPISession.h"
#include "platform/rtl/Reflection.h"

namespace corvane {

void TCvMAPILogonInfo::Reshape(bool& field, HRESULT (TLive::*get)(bool&), bool value) {
    field = value;
    if (FLive && OleCall(FLive, get) != value)
        FOwner->ReleaseIntSession();
}

void TCvMAPILogonInfo::PushTo(TLive& live) const {
    OleCheck(live.Set_Shared(FShared));
    OleCheck(live.Set_ProfileRequired(FProfileRequired));
    OleCheck(live.Set_UseExtendedMAPI(FUseExtendedMAPI));
    OleCheck(live.Set_ForceDownload(FForceDownload));
    OleCheck(live.Set_ShowLogonDialog(FShowLogonDialog));
    OleCheck(live.Set_NewSession(FNewSession));
    OleCheck(live.Set_NoMail(FNoMail));
    OleCheck(live.Set_NTService(FNtService));
    OleCheck(live.Set_ShowPasswordDialog(FShowPasswordDialog));
    OleCheck(live.Set_ShowServiceDialog(FShowServiceDialog));
    OleCheck(live.Set_ShortTimeOut(FShortTimeOut));
    OleCheck(live.Set_MultiThreadedNotifications(FMultiThreadedNotifications));
    OleCheck(live.Set_ProfileName(FProfileName));
    OleCheck(live.Set_Password(FPassword));
}

void TCvMAPILogonInfo::AssignTo(TPersistent& destination) const {
    auto* other = dynamic_cast<TCvMAPILogonInfo*>(&destination);
    if (!other)
        return TPersistent::AssignTo(destination);
    other->SetShared(GetShared());
    other->SetProfileRequired(GetProfileRequired());
    other->SetUseExtendedMAPI(GetUseExtendedMAPI());
    other->SetForceDownload(GetForceDownload());
    other->SetShowLogonDialog(GetShowLogonDialog());
    other->SetNewSession(GetNewSession());
    other->SetNoMail(GetNoMail());
    other->SetNTService(GetNTService());
    other->SetShowPasswordDialog(GetShowPasswordDialog());
    other->SetShowServiceDialog(GetShowServiceDialog());
    other->SetShortTimeOut(GetShortTimeOut());
    other->SetMultiThreadedNotifications(GetMultiThreadedNotifications());
    other->SetProfileName(GetProfileName());
    other->SetPassword(GetPassword());
}

void TCvMAPILogonInfo::Describe(TCvTypeBuilder<TCvMAPILogonInfo, TPersistent>& type) {
    using T = TCvMAPILogonInfo;
    type.Property("ProfileName", &T::GetProfileName, &T::SetProfileName);
    type.Property("Password", &T::GetPassword, &T::SetPassword).NotStored();
    type.Property("UseExtendedMAPI", &T::GetUseExtendedMAPI, &T::SetUseExtendedMAPI);
    type.Property("Shared", &T::GetShared, &T::SetShared);
    type.Property("ProfileRequired", &T::GetProfileRequired, &T::SetProfileRequired);
    type.Property("ForceDownload", &T::GetForceDownload, &T::SetForceDownload);
    type.Property("ShowLogonDialog", &T::GetShowLogonDialog, &T::SetShowLogonDialog);
    type.Property("NewSession", &T::GetNewSession, &T::SetNewSession);
    type.Property("NoMail", &T::GetNoMail, &T::SetNoMail);
    type.Property("NTService", &T::GetNTService, &T::SetNTService);
    type.Property("ShowPasswordDialog", &T::GetShowPasswordDialog, &T::SetShowPasswordDialog);
    type.Property("ShowServiceDialog", &T::GetShowServiceDialog, &T::SetShowServiceDialog);
    type.Property("ShortTimeOut", &T::GetShortTimeOut, &T::SetShortTimeOut);
    type.Property("MultiThreadedNotifications", &T::GetMultiThreadedNotifications, &T::SetMultiThreadedNotifications);
}

void TCvMAPILogoffInfo::PushTo(TLive& live) const {
    OleCheck(live.Set_Shared(FShared));
    OleCheck(live.Set_ShowLogoffDialog(FShowLogoffDialog));
}

void TCvMAPILogoffInfo::AssignTo(TPersistent& destination) const {
    auto* other = dynamic_cast<TCvMAPILogoffInfo*>(&destination);
    if (!other)
        return TPersistent::AssignTo(destination);
    other->SetShared(GetShared());
    other->SetShowLogoffDialog(GetShowLogoffDialog());
}

void TCvMAPILogoffInfo::Describe(TCvTypeBuilder<TCvMAPILogoffInfo, TPersistent>& type) {
    using T = TCvMAPILogoffInfo;
    type.Property("Shared", &T::GetShared, &T::SetShared);
    type.Property("ShowLogoffDialog", &T::GetShowLogoffDialog, &T::SetShowLogoffDialog);
}

}  // namespace corvane
