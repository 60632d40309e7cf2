#pragma once

// The mail clients of this machine, from the settings file "mapi.ini".

#include <vector>

#include "platform/com/AutoObject.h"
#include "platform/mapi/SessionInterfaces.h"

namespace corvane {

struct TCvMAPIClient {
    std::string Name;
    /// Its sessions live in the out-of-process server.
    bool OtherBitness = false;
};
using TCvMAPIClients = std::vector<TCvMAPIClient>;

TCvMAPIClients CvGetMAPIClients();

struct TCvMAPIInfoRec {
    /// "Microsoft Outlook" when that is installed, or else the first client.
    std::string DefaultClient;
    /// The names, each in double quotes, separated by commas.
    std::string InstalledClients;
};

TCvMAPIInfoRec CvGetMAPIInfo();

class TCvMAPIInfo final : public TImplements<TAutoObject, ICvMAPIInfo> {
public:
    HRESULT Get_DefaultClient(std::string& name) override;

private:
    std::span<const TAutoMember> AutoMembers() const override;
};

}  // namespace corvane
