#pragma once

#include "platform/mapi/Clients.h"

namespace corvane {

struct TMaildirProfile {
    std::string Name;
    std::string Maildir;
    bool IsDefault = false;
};

struct TMailSettings {
    TCvMAPIClients Clients;
    std::vector<TMaildirProfile> Profiles;
};

/// Reads "mapi.ini". Without that file there is one client, "Maildir", and one profile, "Default", for ~/Maildir.
TMailSettings ReadMailSettings();

}  // namespace corvane
