/*
 * Calls a member by name in two steps, name to id and id to Invoke, reversing the arguments
 * because Invoke expects them last first.
 */
#include "platform/com/Dispatch.h"

#include <vector>

namespace corvane {

OleVariant OleVariant::CallByName(std::string_view name, std::span<const OleVariant> args) const {
    const auto object = As<TComPtr<IDispatch>>();
    const std::vector<OleVariant> lastFirst(args.rbegin(), args.rend());
    return OleCall(object, &IDispatch::Invoke, OleCall(object, &IDispatch::GetIDsOfNames, name), lastFirst);
}

}  // namespace corvane
