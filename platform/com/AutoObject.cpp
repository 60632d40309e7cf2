/*
 * Answers late-bound calls from the table that AutoMembers returns: GetIDsOfNames turns a name
 * into a position in it, and Invoke runs the member there. Ids therefore hold only while the table
 * keeps its order. Connection points are kept per interface id and are found only once
 * CreateConnectionPoint has made them.
 */
#include "platform/com/AutoObject.h"

#include <algorithm>

#include "platform/rtl/Text.h"

namespace corvane {

HRESULT TAutoDispatch::GetIDsOfNames(std::string_view name, TDispID& dispId) {
    const auto members = AutoMembers();
    const auto found = std::ranges::find_if(members, [&](const auto& member) { return CvSameText(member.Name, name); });
    if (found == members.end())
        return SetErrorInfo(DISP_E_UNKNOWNNAME, "The automation object has no member " + Quoted(name) + "!");
    // Ids count from 1: the third member, at index 2, gets 3, and Invoke subtracts the 1 again.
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
    const auto found = FConnectionPoints.find(iid);
    point = found == FConnectionPoints.end() ? nullptr : &found->second;
    return point ? S_OK : CONNECT_E_NOCONNECTION;
}

TConnectionPoint& TAutoObject::CreateConnectionPoint(const TGUID& iid, TConnectionPoint::TConnectEvent&& onConnect) {
    // A second call for the same interface returns the existing point and ignores its onConnect.
    // Map entries never move, so the reference lasts as long as the object.
    return FConnectionPoints.try_emplace(iid, *this, std::move(onConnect)).first->second;
}

}  // namespace corvane
