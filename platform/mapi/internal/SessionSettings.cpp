#include "platform/mapi/internal/SessionSettings.h"

#include "platform/com/AutoObject.h"
#include "platform/rtl/Thread.h"

namespace corvane {
namespace {

class TLogonInfo final : public TImplements<TAutoObject, ICvMAPILogonInfo> {
public:
    HRESULT Get_ProfileName(std::string& value) override { return SafeAssign(value, FProfileName); }
    HRESULT Set_ProfileName(std::string_view value) override { return SafeAssign(FProfileName, value); }
    HRESULT Get_Password(std::string& value) override { return SafeAssign(value, FPassword); }
    HRESULT Set_Password(std::string_view value) override { return SafeAssign(FPassword, value); }
    HRESULT Get_UseExtendedMAPI(bool& value) override { return SafeAssign(value, FUseExtendedMAPI); }
    HRESULT Set_UseExtendedMAPI(bool value) override { return SafeAssign(FUseExtendedMAPI, value); }
    HRESULT Get_Shared(bool& value) override { return SafeAssign(value, FShared); }
    HRESULT Set_Shared(bool value) override { return SafeAssign(FShared, value); }
    HRESULT Get_ProfileRequired(bool& value) override { return SafeAssign(value, FProfileRequired); }
    HRESULT Set_ProfileRequired(bool value) override { return SafeAssign(FProfileRequired, value); }
    HRESULT Get_ForceDownload(bool& value) override { return SafeAssign(value, FForceDownload); }
    HRESULT Set_ForceDownload(bool value) override { return SafeAssign(FForceDownload, value); }
    HRESULT Get_ShowLogonDialog(bool& value) override { return SafeAssign(value, FShowLogonDialog); }
    HRESULT Set_ShowLogonDialog(bool value) override { return SafeAssign(FShowLogonDialog, value); }
    HRESULT Get_NewSession(bool& value) override { return SafeAssign(value, FNewSession); }
    HRESULT Set_NewSession(bool value) override { return SafeAssign(FNewSession, value); }
    HRESULT Get_NoMail(bool& value) override { return SafeAssign(value, FNoMail); }
    HRESULT Set_NoMail(bool value) override { return SafeAssign(FNoMail, value); }
    HRESULT Get_NTService(bool& value) override { return SafeAssign(value, FNTService); }
    HRESULT Set_NTService(bool value) override { return SafeAssign(FNTService, value); }
    HRESULT Get_ShowPasswordDialog(bool& value) override { return SafeAssign(value, FShowPasswordDialog); }
    HRESULT Set_ShowPasswordDialog(bool value) override { return SafeAssign(FShowPasswordDialog, value); }
    HRESULT Get_ShowServiceDialog(bool& value) override { return SafeAssign(value, FShowServiceDialog); }
    HRESULT Set_ShowServiceDialog(bool value) override { return SafeAssign(FShowServiceDialog, value); }
    HRESULT Get_ShortTimeOut(bool& value) override { return SafeAssign(value, FShortTimeOut); }
    HRESULT Set_ShortTimeOut(bool value) override { return SafeAssign(FShortTimeOut, value); }
    HRESULT Get_MultiThreadedNotifications(bool& value) override {
        return SafeAssign(value, FMultiThreadedNotifications);
    }
    HRESULT Set_MultiThreadedNotifications(bool value) override {
        return SafeAssign(FMultiThreadedNotifications, value);
    }

private:
    std::span<const TAutoMember> AutoMembers() const override {
        using I = ICvMAPILogonInfo;
        static constexpr TAutoMember cMembers[] = {
            AutoProperty<&I::Get_ProfileName, &I::Set_ProfileName>("ProfileName"),
            AutoProperty<&I::Get_Password, &I::Set_Password>("Password"),
            AutoProperty<&I::Get_UseExtendedMAPI, &I::Set_UseExtendedMAPI>("UseExtendedMAPI"),
            AutoProperty<&I::Get_Shared, &I::Set_Shared>("Shared"),
            AutoProperty<&I::Get_ProfileRequired, &I::Set_ProfileRequired>("ProfileRequired"),
            AutoProperty<&I::Get_ForceDownload, &I::Set_ForceDownload>("ForceDownload"),
            AutoProperty<&I::Get_ShowLogonDialog, &I::Set_ShowLogonDialog>("ShowLogonDialog"),
            AutoProperty<&I::Get_NewSession, &I::Set_NewSession>("NewSession"),
            AutoProperty<&I::Get_NoMail, &I::Set_NoMail>("NoMail"),
            AutoProperty<&I::Get_NTService, &I::Set_NTService>("NTService"),
            AutoProperty<&I::Get_ShowPasswordDialog, &I::Set_ShowPasswordDialog>("ShowPasswordDialog"),
            AutoProperty<&I::Get_ShowServiceDialog, &I::Set_ShowServiceDialog>("ShowServiceDialog"),
            AutoProperty<&I::Get_ShortTimeOut, &I::Set_ShortTimeOut>("ShortTimeOut"),
            AutoProperty<&I::Get_MultiThreadedNotifications, &I::Set_MultiThreadedNotifications>(
                "MultiThreadedNotifications"),
        };
        return cMembers;
    }

    std::string FProfileName;
    std::string FPassword;
    bool FUseExtendedMAPI = false;
    bool FShared = false;
    bool FProfileRequired = false;
    bool FForceDownload = false;
    bool FShowLogonDialog = false;
    bool FNewSession = false;
    bool FNoMail = false;
    bool FNTService = false;
    bool FShowPasswordDialog = false;
    bool FShowServiceDialog = false;
    bool FShortTimeOut = false;
    bool FMultiThreadedNotifications = false;
};

class TLogoffInfo final : public TImplements<TAutoObject, ICvMAPILogoffInfo> {
public:
    HRESULT Get_Shared(bool& value) override { return SafeAssign(value, FShared); }
    HRESULT Set_Shared(bool value) override { return SafeAssign(FShared, value); }
    HRESULT Get_ShowLogoffDialog(bool& value) override { return SafeAssign(value, FShowLogoffDialog); }
    HRESULT Set_ShowLogoffDialog(bool value) override { return SafeAssign(FShowLogoffDialog, value); }

private:
    std::span<const TAutoMember> AutoMembers() const override {
        using I = ICvMAPILogoffInfo;
        static constexpr TAutoMember cMembers[] = {
            AutoProperty<&I::Get_Shared, &I::Set_Shared>("Shared"),
            AutoProperty<&I::Get_ShowLogoffDialog, &I::Set_ShowLogoffDialog>("ShowLogoffDialog"),
        };
        return cMembers;
    }

    bool FShared = false;
    bool FShowLogoffDialog = false;
};

class TSessionInfo final : public TImplements<TAutoObject, ICvMAPISessionInfo> {
public:
    explicit TSessionInfo(std::string profileName) : FProfileName(std::move(profileName)) {}

    HRESULT Get_ProfileName(std::string& name) override { return SafeAssign(name, FProfileName); }
    HRESULT Get_ProcessID(std::uint32_t& id) override { return SafeAssign(id, GetCurrentProcessId()); }

private:
    std::span<const TAutoMember> AutoMembers() const override {
        static constexpr TAutoMember cMembers[] = {
            AutoMethod<&ICvMAPISessionInfo::Get_ProfileName>("ProfileName"),
            AutoMethod<&ICvMAPISessionInfo::Get_ProcessID>("ProcessID"),
        };
        return cMembers;
    }

    std::string FProfileName;
};

}  // namespace

TComPtr<ICvMAPILogonInfo> CreateLogonInfo() {
    return MakeCom<TLogonInfo>();
}

TComPtr<ICvMAPILogoffInfo> CreateLogoffInfo() {
    return MakeCom<TLogoffInfo>();
}

TComPtr<ICvMAPISessionInfo> CreateSessionInfo(std::string profileName) {
    return MakeCom<TSessionInfo>(std::move(profileName));
}

}  // namespace corvane
