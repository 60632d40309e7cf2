#pragma once

// The one list of the logon settings. Whatever copies, mirrors, stores or sends them goes through it.

#include "platform/mapi/Slots.h"

namespace corvane {

template <class Method>
struct TCvMAPIGetterValue;
template <class Class, class Value>
struct TCvMAPIGetterValue<HRESULT (Class::*)(Value&)> {
    using TValue = Value;
};

/// One logon setting: its name, its two methods, and how a session takes it.
template <auto Getter, auto Setter>
struct TCvMAPISetting {
    static constexpr auto cGetter = Getter;
    static constexpr auto cSetter = Setter;
    /// `std::string` or `bool`.
    using TValue = typename TCvMAPIGetterValue<decltype(Getter)>::TValue;

    std::string_view Name;
    /// Where it comes in the order in which a new session is given the settings.
    int PushOrder;
    /// Written to form files.
    bool Stored = true;
    /// Changing it makes a new session.
    bool ShapesSession = false;
};

namespace detail {
using L = ICvMAPILogonInfo;
}  // namespace detail

/// In the order of their places in ICvMAPILogonInfo.
inline constexpr std::tuple cCvMAPILogonSettings{
    TCvMAPISetting<&detail::L::Get_ProfileName, &detail::L::Set_ProfileName>{"ProfileName", 12},
    TCvMAPISetting<&detail::L::Get_Password, &detail::L::Set_Password>{"Password", 13, false},
    TCvMAPISetting<&detail::L::Get_UseExtendedMAPI, &detail::L::Set_UseExtendedMAPI>{"UseExtendedMAPI", 2, true, true},
    TCvMAPISetting<&detail::L::Get_Shared, &detail::L::Set_Shared>{"Shared", 0},
    TCvMAPISetting<&detail::L::Get_ProfileRequired, &detail::L::Set_ProfileRequired>{"ProfileRequired", 1},
    TCvMAPISetting<&detail::L::Get_ForceDownload, &detail::L::Set_ForceDownload>{"ForceDownload", 3},
    TCvMAPISetting<&detail::L::Get_ShowLogonDialog, &detail::L::Set_ShowLogonDialog>{"ShowLogonDialog", 4},
    TCvMAPISetting<&detail::L::Get_NewSession, &detail::L::Set_NewSession>{"NewSession", 5},
    TCvMAPISetting<&detail::L::Get_NoMail, &detail::L::Set_NoMail>{"NoMail", 6},
    TCvMAPISetting<&detail::L::Get_NTService, &detail::L::Set_NTService>{"NTService", 7, true, true},
    TCvMAPISetting<&detail::L::Get_ShowPasswordDialog, &detail::L::Set_ShowPasswordDialog>{"ShowPasswordDialog", 8},
    TCvMAPISetting<&detail::L::Get_ShowServiceDialog, &detail::L::Set_ShowServiceDialog>{"ShowServiceDialog", 9},
    TCvMAPISetting<&detail::L::Get_ShortTimeOut, &detail::L::Set_ShortTimeOut>{"ShortTimeOut", 10},
    TCvMAPISetting<&detail::L::Get_MultiThreadedNotifications, &detail::L::Set_MultiThreadedNotifications>{
        "MultiThreadedNotifications", 11, true, true},
};

inline constexpr size_t cCvMAPILogonSettingCount = std::tuple_size_v<decltype(cCvMAPILogonSettings)>;

/// Calls `visit(setting)` for each, in the order of their places.
template <class Visit>
constexpr void ForEachLogonSetting(Visit&& visit) {
    std::apply([&](const auto&... setting) { (visit(setting), ...); }, cCvMAPILogonSettings);
}

/// The same in the order in which a new session is given them.
template <class Visit>
constexpr void ForEachLogonSettingToPush(Visit&& visit) {
    for (int order = 0; std::cmp_less(order, cCvMAPILogonSettingCount); ++order)
        ForEachLogonSetting([&](const auto& setting) {
            if (setting.PushOrder == order)
                visit(setting);
        });
}

/// The place of a setting in the list, found by its getter or its setter.
template <auto Method>
constexpr size_t LogonSettingIndex() {
    size_t index = 0, found = cCvMAPILogonSettingCount;
    ForEachLogonSetting([&]<class Setting>(const Setting&) {
        if (std::is_same_v<TCvSlotTag<Method>, TCvSlotTag<Setting::cGetter>> ||
            std::is_same_v<TCvSlotTag<Method>, TCvSlotTag<Setting::cSetter>>)
            found = index;
        ++index;
    });
    return found;
}

template <auto Method>
constexpr const auto& LogonSettingOf() {
    constexpr size_t cIndex = LogonSettingIndex<Method>();
    static_assert(cIndex < cCvMAPILogonSettingCount, "That is no method of a logon setting.");
    return std::get<cIndex>(cCvMAPILogonSettings);
}

/// A value for each setting, in the order of the list.
using TCvMAPILogonValues = decltype(std::apply(
    [](auto... setting) { return std::tuple<typename decltype(setting)::TValue...>(); }, cCvMAPILogonSettings));

template <auto Method>
auto& LogonValueOf(TCvMAPILogonValues& values) {
    return std::get<LogonSettingIndex<Method>()>(values);
}
template <auto Method>
const auto& LogonValueOf(const TCvMAPILogonValues& values) {
    return std::get<LogonSettingIndex<Method>()>(values);
}

namespace detail {

constexpr bool LogonSettingsFillTheirPlaces() {
    int next = 7, orders = 0;
    bool ok = true;
    ForEachLogonSetting([&]<class Setting>(const Setting& setting) {
        ok = ok && SlotOf<L, Setting::cGetter>() == next && SlotOf<L, Setting::cSetter>() == next + 1;
        next += 2;
        orders |= 1 << setting.PushOrder;
    });
    return ok && next == 7 + TCvSlots<L>::TList::cCount && orders == (1 << cCvMAPILogonSettingCount) - 1;
}
static_assert(LogonSettingsFillTheirPlaces(), "Each setting has its two places, and its own place in the order.");

}  // namespace detail

/// ICvMAPILogonInfo over `Store`, which keeps or fetches the values: `Store::Get<Getter>(value)` and
/// `Store::Set<Setter>(value)`.
template <class Base, class Store>
class TCvMAPILogonInfoOf : public Base, public virtual ICvMAPILogonInfo, protected Store {
public:
    using Store::Store;

    HRESULT Get_ProfileName(std::string& v) override { return this->template Get<&L::Get_ProfileName>(v); }
    HRESULT Set_ProfileName(std::string_view v) override { return this->template Set<&L::Set_ProfileName>(v); }
    HRESULT Get_Password(std::string& v) override { return this->template Get<&L::Get_Password>(v); }
    HRESULT Set_Password(std::string_view v) override { return this->template Set<&L::Set_Password>(v); }
    HRESULT Get_UseExtendedMAPI(bool& v) override { return this->template Get<&L::Get_UseExtendedMAPI>(v); }
    HRESULT Set_UseExtendedMAPI(bool v) override { return this->template Set<&L::Set_UseExtendedMAPI>(v); }
    HRESULT Get_Shared(bool& v) override { return this->template Get<&L::Get_Shared>(v); }
    HRESULT Set_Shared(bool v) override { return this->template Set<&L::Set_Shared>(v); }
    HRESULT Get_ProfileRequired(bool& v) override { return this->template Get<&L::Get_ProfileRequired>(v); }
    HRESULT Set_ProfileRequired(bool v) override { return this->template Set<&L::Set_ProfileRequired>(v); }
    HRESULT Get_ForceDownload(bool& v) override { return this->template Get<&L::Get_ForceDownload>(v); }
    HRESULT Set_ForceDownload(bool v) override { return this->template Set<&L::Set_ForceDownload>(v); }
    HRESULT Get_ShowLogonDialog(bool& v) override { return this->template Get<&L::Get_ShowLogonDialog>(v); }
    HRESULT Set_ShowLogonDialog(bool v) override { return this->template Set<&L::Set_ShowLogonDialog>(v); }
    HRESULT Get_NewSession(bool& v) override { return this->template Get<&L::Get_NewSession>(v); }
    HRESULT Set_NewSession(bool v) override { return this->template Set<&L::Set_NewSession>(v); }
    HRESULT Get_NoMail(bool& v) override { return this->template Get<&L::Get_NoMail>(v); }
    HRESULT Set_NoMail(bool v) override { return this->template Set<&L::Set_NoMail>(v); }
    HRESULT Get_NTService(bool& v) override { return this->template Get<&L::Get_NTService>(v); }
    HRESULT Set_NTService(bool v) override { return this->template Set<&L::Set_NTService>(v); }
    HRESULT Get_ShowPasswordDialog(bool& v) override { return this->template Get<&L::Get_ShowPasswordDialog>(v); }
    HRESULT Set_ShowPasswordDialog(bool v) override { return this->template Set<&L::Set_ShowPasswordDialog>(v); }
    HRESULT Get_ShowServiceDialog(bool& v) override { return this->template Get<&L::Get_ShowServiceDialog>(v); }
    HRESULT Set_ShowServiceDialog(bool v) override { return this->template Set<&L::Set_ShowServiceDialog>(v); }
    HRESULT Get_ShortTimeOut(bool& v) override { return this->template Get<&L::Get_ShortTimeOut>(v); }
    HRESULT Set_ShortTimeOut(bool v) override { return this->template Set<&L::Set_ShortTimeOut>(v); }
    HRESULT Get_MultiThreadedNotifications(bool& v) override {
        return this->template Get<&L::Get_MultiThreadedNotifications>(v);
    }
    HRESULT Set_MultiThreadedNotifications(bool v) override {
        return this->template Set<&L::Set_MultiThreadedNotifications>(v);
    }

private:
    using L = ICvMAPILogonInfo;
};

}  // namespace corvane
