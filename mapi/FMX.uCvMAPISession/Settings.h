#pragma once

#include "platform/mapi/LogonSettings.h"
#include "platform/rtl/Object.h"

namespace corvane {

class TCvMAPISession;

/// Settings that are mirrored into an internal session while there is one, and kept for the next.
template <class Live>
class TCvMAPIMirroredSettings : public TPersistent {
public:
    TCvMAPIMirroredSettings() = default;
    /// `Assign` copies the values.
    TCvMAPIMirroredSettings(const TCvMAPIMirroredSettings&) = delete;
    TCvMAPIMirroredSettings& operator=(const TCvMAPIMirroredSettings&) = delete;

protected:
    using TLive = Live;

    template <class T>
    T Read(const T& field, HRESULT (Live::*get)(T&)) const {
        return FLive ? OleCall(FLive, get) : field;
    }

    template <class T, class Value>
    void Write(T& field, HRESULT (Live::*set)(Value), Value value) {
        field = value;
        if (FLive)
            OleCall(FLive, set, field);
    }

    /// The internal session's settings object.
    TComPtr<Live> FLive;
};

/// The logon settings. Each accessor goes through the one list of them, `cCvMAPILogonSettings`, which also says which
/// of them shape the session itself: a change of one of those logs off, and the next use makes a new internal session.
class TCvMAPILogonInfo : public TCvMAPIMirroredSettings<ICvMAPILogonInfo> {
public:
    explicit TCvMAPILogonInfo(TCvMAPISession* owner = nullptr) : FOwner(owner) {}

    std::string GetProfileName() const { return Get<&TLive::Get_ProfileName>(); }
    void SetProfileName(std::string_view value) { Set<&TLive::Set_ProfileName>(value); }
    /// Never written to a form file.
    std::string GetPassword() const { return Get<&TLive::Get_Password>(); }
    void SetPassword(std::string_view value) { Set<&TLive::Set_Password>(value); }
    bool GetShared() const { return Get<&TLive::Get_Shared>(); }
    void SetShared(bool value) { Set<&TLive::Set_Shared>(value); }
    bool GetProfileRequired() const { return Get<&TLive::Get_ProfileRequired>(); }
    void SetProfileRequired(bool value) { Set<&TLive::Set_ProfileRequired>(value); }
    bool GetForceDownload() const { return Get<&TLive::Get_ForceDownload>(); }
    void SetForceDownload(bool value) { Set<&TLive::Set_ForceDownload>(value); }
    bool GetShowLogonDialog() const { return Get<&TLive::Get_ShowLogonDialog>(); }
    void SetShowLogonDialog(bool value) { Set<&TLive::Set_ShowLogonDialog>(value); }
    bool GetNewSession() const { return Get<&TLive::Get_NewSession>(); }
    void SetNewSession(bool value) { Set<&TLive::Set_NewSession>(value); }
    bool GetNoMail() const { return Get<&TLive::Get_NoMail>(); }
    void SetNoMail(bool value) { Set<&TLive::Set_NoMail>(value); }
    bool GetShowPasswordDialog() const { return Get<&TLive::Get_ShowPasswordDialog>(); }
    void SetShowPasswordDialog(bool value) { Set<&TLive::Set_ShowPasswordDialog>(value); }
    bool GetShowServiceDialog() const { return Get<&TLive::Get_ShowServiceDialog>(); }
    void SetShowServiceDialog(bool value) { Set<&TLive::Set_ShowServiceDialog>(value); }
    bool GetShortTimeOut() const { return Get<&TLive::Get_ShortTimeOut>(); }
    void SetShortTimeOut(bool value) { Set<&TLive::Set_ShortTimeOut>(value); }
    bool GetUseExtendedMAPI() const { return Get<&TLive::Get_UseExtendedMAPI>(); }
    void SetUseExtendedMAPI(bool value) { Set<&TLive::Set_UseExtendedMAPI>(value); }
    bool GetNTService() const { return Get<&TLive::Get_NTService>(); }
    void SetNTService(bool value) { Set<&TLive::Set_NTService>(value); }
    bool GetMultiThreadedNotifications() const { return Get<&TLive::Get_MultiThreadedNotifications>(); }
    void SetMultiThreadedNotifications(bool value) { Set<&TLive::Set_MultiThreadedNotifications>(value); }

    static void Describe(TCvTypeBuilder<TCvMAPILogonInfo, TPersistent>& type);

protected:
    void AssignTo(TPersistent& destination) const override;

private:
    friend TCvMAPISession;

    /// The live value while there is an internal session, or else the field.
    template <auto Getter>
    typename TCvMAPIGetterValue<decltype(Getter)>::TValue Get() const {
        return FLive ? OleCall(FLive, Getter) : LogonValueOf<Getter>(FValues);
    }
    /// Stores the value, and hands it to the internal session or else, when it shapes that, lets go of it.
    template <auto Setter, class Value>
    void Set(Value value) {
        constexpr const auto& cSetting = LogonSettingOf<Setter>();
        LogonValueOf<Setter>(FValues) = value;
        if (!FLive)
            return;
        if constexpr (cSetting.ShapesSession) {
            if (OleCall(FLive, std::remove_cvref_t<decltype(cSetting)>::cGetter) != value)
                ReleaseOwnersSession();
        } else {
            OleCall(FLive, Setter, value);
        }
    }

    void ReleaseOwnersSession();
    void PushTo(TLive& live) const;

    TCvMAPISession* FOwner;
    TCvMAPILogonValues FValues;
};

class TCvMAPILogoffInfo : public TCvMAPIMirroredSettings<ICvMAPILogoffInfo> {
public:
    bool GetShared() const { return Read(FShared, &TLive::Get_Shared); }
    void SetShared(bool value) { Write(FShared, &TLive::Set_Shared, value); }
    bool GetShowLogoffDialog() const { return Read(FShowLogoffDialog, &TLive::Get_ShowLogoffDialog); }
    void SetShowLogoffDialog(bool value) { Write(FShowLogoffDialog, &TLive::Set_ShowLogoffDialog, value); }

    static void Describe(TCvTypeBuilder<TCvMAPILogoffInfo, TPersistent>& type);

protected:
    void AssignTo(TPersistent& destination) const override;

private:
    friend TCvMAPISession;

    void PushTo(TLive& live) const;

    bool FShared = false;
    bool FShowLogoffDialog = false;
};

}  // namespace corvane
