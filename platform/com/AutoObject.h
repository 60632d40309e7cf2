#pragma once

// The base of the objects that can be called by name and that raise events.

#include <map>

#include "platform/com/ConnectionPoints.h"

namespace corvane {

/// One name that an object answers to. Make it with `AutoMethod` or `AutoProperty`.
struct TAutoMember {
    std::string_view Name;
    OleVariant (*Run)(IDispatch& self, std::span<const OleVariant> params);
};

namespace detail {

template <class Param>
inline constexpr bool cIsResult = std::is_lvalue_reference_v<Param> && !std::is_const_v<std::remove_reference_t<Param>>;

template <class Param>
using TAutoArgument =
    std::conditional_t<std::same_as<Param, std::string_view>, std::string, std::remove_cvref_t<Param>>;

template <class Interface, class... Params>
OleVariant CallWithVariants(IDispatch& self, HRESULT (Interface::*method)(Params...),
                            std::span<const OleVariant> params) {
    constexpr size_t cCount = ((cIsResult<Params> ? 0 : 1) + ... + 0);
    if (params.size() != cCount)
        throw EOleException("Invalid number of parameters.", DISP_E_BADPARAMCOUNT);
    const auto call = [&]<size_t... Index>(std::index_sequence<Index...>) {
        using TParams = std::tuple<Params...>;
        return OleCall(
            TComPtr(&dynamic_cast<Interface&>(self)), method,
            params[cCount - 1 - Index].template As<TAutoArgument<std::tuple_element_t<Index, TParams>>>()...);
    };
    if constexpr (cCount < sizeof...(Params)) {
        return call(std::make_index_sequence<cCount>());
    } else {
        call(std::make_index_sequence<cCount>());
        return {};
    }
}

}  // namespace detail

/// A method or a read-only property: `AutoMethod<&ISpeaker::Say>("Say")`.
template <auto Method>
constexpr TAutoMember AutoMethod(std::string_view name) {
    return {name, [](IDispatch& self, std::span<const OleVariant> params) {
                return detail::CallWithVariants(self, Method, params);
            }};
}

template <auto Getter, auto Setter>
constexpr TAutoMember AutoProperty(std::string_view name) {
    return {name, [](IDispatch& self, std::span<const OleVariant> params) {
                return params.empty() ? detail::CallWithVariants(self, Getter, params)
                                      : detail::CallWithVariants(self, Setter, params);
            }};
}

/// Implements IDispatch from a table of members.
class TAutoDispatch : public virtual IDispatch {
public:
    HRESULT GetIDsOfNames(std::string_view name, TDispID& dispId) override;
    HRESULT Invoke(TDispID dispId, std::span<const OleVariant> params, OleVariant& result) override;

protected:
    virtual std::span<const TAutoMember> AutoMembers() const { return {}; }
};

/// IDispatch for a component, whose life its references do not govern.
class TComponentDispatch : public TImplements<TUncountedObject, IDispatch>, public TAutoDispatch {};

/// A counted object with late-bound members and connection points.
class TAutoObject : public TImplements<TInterfacedObject, IDispatch, IConnectionPointContainer>, public TAutoDispatch {
public:
    HRESULT FindConnectionPoint(const TGUID& iid, TComPtr<IConnectionPoint>& point) override;

protected:
    TConnectionPoint& CreateConnectionPoint(const TGUID& iid, TConnectionPoint::TConnectEvent&& onConnect = {});

private:
    std::map<TGUID, TConnectionPoint> FConnectionPoints;
};

}  // namespace corvane
