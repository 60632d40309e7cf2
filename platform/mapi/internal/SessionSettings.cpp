#include "platform/mapi/internal/SessionSettings.h"

#include "platform/com/AutoObject.h"
#include "platform/mapi/LogonSettings.h"
#include "platform/rtl/Thread.h"

namespace corvane {
namespace {

/// Keeps the values of the logon settings.
class TLogonValues {
protected:
    template <auto Getter, class Value>
    HRESULT Get(Value& value) const {
        return SafeAssign(value, LogonValueOf<Getter>(FValues));
    }
    template <auto Setter, class Value>
    HRESULT Set(Value value) {
        return SafeAssign(LogonValueOf<Setter>(FValues), value);
    }

private:
    TCvMAPILogonValues FValues;
};

class TLogonInfo final : public TCvMAPILogonInfoOf<TAutoObject, TLogonValues> {
public:
    HRESULT QueryInterface(const TGUID& iid, TComPtr<IUnknown>& object) override {
        if (iid == ICvMAPILogonInfo::IID)
            return SafeAssign(object, this);
        return TAutoObject::QueryInterface(iid, object);
    }

private:
    std::span<const TAutoMember> AutoMembers() const override {
        static constexpr auto cMembers = std::apply(
            [](auto... setting) {
                return std::array{
                    AutoProperty<decltype(setting)::cGetter, decltype(setting)::cSetter>(setting.Name)...};
            },
            cCvMAPILogonSettings);
        return cMembers;
    }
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
