#pragma once

#include "platform/mapi/Clients.h"

namespace corvane {

struct TMaildirProfile {
    std::string Name;
    std::string Maildir;
    bool IsDefault = false;
    /// The SHA-256 digest of the password in hexadecimal; empty when the profile has none.
    std::string PasswordSHA256;
};

struct TMailSettings {
    TCvMAPIClients Clients;
    std::vector<TMaildirProfile> Profiles;
};

/// Reads "mapi.ini". Without that file there is one client, "Maildir", and one profile, "Default", for ~/Maildir.
TMailSettings ReadMailSettings();

}  // namespace corvane
