#include "mapi/FMX.uCvMAPISession/Settings.h"

#include "mapi/FMX.uCvMAPISession.h"
#include "platform/rtl/Reflection.h"

namespace corvane {

void TCvMAPILogonInfo::ReleaseOwnersSession() {
    FOwner->ReleaseIntSession();
}

void TCvMAPILogonInfo::PushTo(TLive& live) const {
    ForEachLogonSettingToPush([&]<class Setting>(const Setting&) {
        OleCheck((live.*Setting::cSetter)(LogonValueOf<Setting::cSetter>(FValues)));
    });
}

void TCvMAPILogonInfo::AssignTo(TPersistent& destination) const {
    auto* other = dynamic_cast<TCvMAPILogonInfo*>(&destination);
    if (!other)
        return TPersistent::AssignTo(destination);
    ForEachLogonSettingToPush(
        [&]<class Setting>(const Setting&) { other->Set<Setting::cSetter>(Get<Setting::cGetter>()); });
}

void TCvMAPILogonInfo::Describe(TCvTypeBuilder<TCvMAPILogonInfo, TPersistent>& type) {
    ForEachLogonSetting([&]<class Setting>(const Setting& setting) {
        using TValue = typename Setting::TValue;
        auto property = type.Property(setting.Name, &TCvMAPILogonInfo::Get<Setting::cGetter>,
                                      &TCvMAPILogonInfo::Set<Setting::cSetter, TValue>);
        if (!setting.Stored)
            property.NotStored();
    });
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
