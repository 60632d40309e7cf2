#include "platform/com/AutoObject.h"

#include <algorithm>

#include "platform/rtl/Text.h"

namespace corvane {

HRESULT TAutoDispatch::GetIDsOfNames(std::string_view name, TDispID& dispId) {
    const auto members = AutoMembers();
    const auto found = std::ranges::find_if(members, [&](const auto& member) { return CvSameText(member.Name, name); });
    if (found == members.end())
        return SetErrorInfo(DISP_E_UNKNOWNNAME, "The automation object has no member " + Quoted(name) + "!");
    dispId = static_cast<TDispID>(found - members.begin()) + 1;
    return S_OK;
}

HRESULT TAutoDispatch::Invoke(TDispID dispId, std::span<const OleVariant> params, OleVariant& result) {
    const auto members = AutoMembers();
    if (dispId < 1 || std::cmp_greater(dispId, members.size()))
        return SetErrorInfo(DISP_E_MEMBERNOTFOUND, "Member not found.");
    // A member reports through its own result, so all that is left to raise is the conversion of an argument.
    return SafeCall([&] { result = members[static_cast<size_t>(dispId) - 1].Run(*this, params); }, DISP_E_TYPEMISMATCH);
}

HRESULT TAutoObject::FindConnectionPoint(const TGUID& iid, TComPtr<IConnectionPoint>& point) {
    for (auto& [offered, candidate] : FConnectionPoints)
        if (offered == iid)
            return SafeAssign(point, &candidate);
    point = nullptr;
    return CONNECT_E_NOCONNECTION;
}

TConnectionPoint& TAutoObject::CreateConnectionPoint(const TGUID& iid, TConnectionPoint::TConnectEvent onConnect) {
    return FConnectionPoints
        .emplace_back(std::piecewise_construct, std::tuple(iid), std::forward_as_tuple(*this, std::move(onConnect)))
        .second;
}

}  // namespace corvane
