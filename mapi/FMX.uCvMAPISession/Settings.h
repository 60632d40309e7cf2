#pragma once

#include "platform/mapi/SessionInterfaces.h"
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

class TCvMAPILogonInfo : public TCvMAPIMirroredSettings<ICvMAPILogonInfo> {
public:
    explicit TCvMAPILogonInfo(TCvMAPISession* owner = nullptr) : FOwner(owner) {}

    std::string GetProfileName() const { return Read(FProfileName, &TLive::Get_ProfileName); }
    void SetProfileName(std::string_view value) { Write(FProfileName, &TLive::Set_ProfileName, value); }
    /// Never written to a form file.
    std::string GetPassword() const { return Read(FPassword, &TLive::Get_Password); }
    void SetPassword(std::string_view value) { Write(FPassword, &TLive::Set_Password, value); }
    bool GetShared() const { return Read(FShared, &TLive::Get_Shared); }
    void SetShared(bool value) { Write(FShared, &TLive::Set_Shared, value); }
    bool GetProfileRequired() const { return Read(FProfileRequired, &TLive::Get_ProfileRequired); }
    void SetProfileRequired(bool value) { Write(FProfileRequired, &TLive::Set_ProfileRequired, value); }
    bool GetForceDownload() const { return Read(FForceDownload, &TLive::Get_ForceDownload); }
    void SetForceDownload(bool value) { Write(FForceDownload, &TLive::Set_ForceDownload, value); }
    bool GetShowLogonDialog() const { return Read(FShowLogonDialog, &TLive::Get_ShowLogonDialog); }
    void SetShowLogonDialog(bool value) { Write(FShowLogonDialog, &TLive::Set_ShowLogonDialog, value); }
    bool GetNewSession() const { return Read(FNewSession, &TLive::Get_NewSession); }
    void SetNewSession(bool value) { Write(FNewSession, &TLive::Set_NewSession, value); }
    bool GetNoMail() const { return Read(FNoMail, &TLive::Get_NoMail); }
    void SetNoMail(bool value) { Write(FNoMail, &TLive::Set_NoMail, value); }
    bool GetShowPasswordDialog() const { return Read(FShowPasswordDialog, &TLive::Get_ShowPasswordDialog); }
    void SetShowPasswordDialog(bool value) { Write(FShowPasswordDialog, &TLive::Set_ShowPasswordDialog, value); }
    bool GetShowServiceDialog() const { return Read(FShowServiceDialog, &TLive::Get_ShowServiceDialog); }
    void SetShowServiceDialog(bool value) { Write(FShowServiceDialog, &TLive::Set_ShowServiceDialog, value); }
    bool GetShortTimeOut() const { return Read(FShortTimeOut, &TLive::Get_ShortTimeOut); }
    void SetShortTimeOut(bool value) { Write(FShortTimeOut, &TLive::Set_ShortTimeOut, value); }

    /// These three shape the session itself: a change logs off, and the next use makes a new internal session.
    bool GetUseExtendedMAPI() const { return Read(FUseExtendedMAPI, &TLive::Get_UseExtendedMAPI); }
    void SetUseExtendedMAPI(bool value) { Reshape(FUseExtendedMAPI, &TLive::Get_UseExtendedMAPI, value); }
    bool GetNTService() const { return Read(FNtService, &TLive::Get_NTService); }
    void SetNTService(bool value) { Reshape(FNtService, &TLive::Get_NTService, value); }
    bool GetMultiThreadedNotifications() const {
        return Read(FMultiThreadedNotifications, &TLive::Get_MultiThreadedNotifications);
    }
    void SetMultiThreadedNotifications(bool value) {
        Reshape(FMultiThreadedNotifications, &TLive::Get_MultiThreadedNotifications, value);
    }

    static void Describe(TCvTypeBuilder<TCvMAPILogonInfo, TPersistent>& type);

protected:
    void AssignTo(TPersistent& destination) const override;

private:
    friend TCvMAPISession;

    void PushTo(TLive& live) const;
    void Reshape(bool& field, HRESULT (TLive::*get)(bool&), bool value);

    TCvMAPISession* FOwner;
    std::string FProfileName;
    std::string FPassword;
    bool FUseExtendedMAPI = false;
    bool FShared = false;
    bool FProfileRequired = false;
    bool FForceDownload = false;
    bool FShowLogonDialog = false;
    bool FNewSession = false;
    bool FNoMail = false;
    bool FNtService = false;
    bool FShowPasswordDialog = false;
    bool FShowServiceDialog = false;
    bool FShortTimeOut = false;
    bool FMultiThreadedNotifications = false;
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
