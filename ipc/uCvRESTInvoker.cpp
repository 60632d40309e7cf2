#include "ipc/uCvRESTInvoker.h"

#include <array>

#include "platform/common/Codings.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

/// What is put before the resource's name, in the order of preference; indexed by the verb.
constexpr std::array<std::string_view, 3> cPrefixes[] = {
    {"Get"}, {"Create", "Set", "Update"}, {"Set", "Update", "Create"}, {"Delete"}, {"PartialUpdate", "Update", "Set"},
};

}  // namespace

void TCvRESTInvoker::Initialize(TCvRESTInvokeType verb, std::string& methodOrPropertyName, std::string_view queryParams,
                                std::string_view pathParams, ICvBodyContent* body) {
    const TCvModuleMember member = Resolve(verb, methodOrPropertyName);
    TCvJSONInvoker::Initialize(methodOrPropertyName, queryParams, pathParams, body, member);
}

TCvModuleMember TCvRESTInvoker::Resolve(TCvRESTInvokeType verb, std::string& methodOrPropertyName) const {
    if (verb >= std::size(cPrefixes))
        throw Exception("An unsupported TCvRESTInvokeType was used in the TCvRESTInvoker.Initialize!");

    const std::string resource = CvCharCase(methodOrPropertyName, ccCapitalize);
    TCvModuleMember member;
    for (const std::string_view prefix : cPrefixes[verb]) {
        if (prefix.empty() || member.IsInvokable)
            break;
        std::string candidate = Concat(prefix, resource);
        const TCvModuleMember found = FindMember(candidate);
        if (!found.Exists())
            continue;
        member = found;
        // A refused update is reported under its method's name, any other refusal under the resource's.
        if (found.IsInvokable || (verb == restUpdate && prefix == "Update"))
            methodOrPropertyName = std::move(candidate);
    }
    return member.Exists() ? member : FindMember(methodOrPropertyName);
}

}  // namespace corvane
