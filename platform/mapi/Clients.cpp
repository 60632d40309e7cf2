#include "platform/mapi/Clients.h"

#include "platform/mapi/internal/Settings.h"
#include "platform/rtl/Text.h"

namespace corvane {

TCvMAPIClients CvGetMAPIClients() {
    return ReadMailSettings().Clients;
}

TCvMAPIInfoRec CvGetMAPIInfo() {
    TCvMAPIInfoRec info;
    std::vector<std::string> quoted;
    for (const TCvMAPIClient& client : CvGetMAPIClients()) {
        if (quoted.empty() || client.Name == "Microsoft Outlook")
            info.DefaultClient = client.Name;
        quoted.push_back('"' + ReplaceAll(client.Name, "\"", "\"\"") + '"');
    }
    info.InstalledClients = Join(quoted, ",");
    return info;
}

HRESULT TCvMAPIInfo::Get_DefaultClient(std::string& name) {
    return MAPICall([&] { name = CvGetMAPIInfo().DefaultClient; });
}

std::span<const TAutoMember> TCvMAPIInfo::AutoMembers() const {
    static constexpr TAutoMember cMembers[] = {AutoMethod<&ICvMAPIInfo::Get_DefaultClient>("DefaultClient")};
    return cMembers;
}

}  // namespace corvane
