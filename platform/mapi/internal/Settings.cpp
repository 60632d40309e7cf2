#include "platform/mapi/internal/Settings.h"

#include <cstdlib>

#include "platform/rtl/Files.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr char cDefaultSettings[] = R"(
[Client Maildir]
[Profile Default]
Maildir=~/Maildir
Default=1
)";

/// "~/" is the user's home, and a relative path starts in the settings folder.
std::string ExpandPath(const std::string& path) {
    if (const char* home = std::getenv("HOME"); home && path.starts_with("~/"))
        return home + path.substr(1);
    return path.empty() || path.starts_with('/') ? path : SettingsPath(path);
}

}  // namespace

TMailSettings ReadMailSettings() {
    const TIniFile file(ReadSettings("mapi.ini").value_or(cDefaultSettings));
    TMailSettings settings;
    for (const TIniFile::TSection& section : file.GetSections()) {
        const TCut title = Cut(section.Name, " ");
        const std::string name(CvTrim(title.After));
        if (name.empty())
            continue;
        if (CvSameText(title.Before, "Client"))
            settings.Clients.push_back({name, file.ReadBool(section.Name, "OtherBitness", false)});
        else if (CvSameText(title.Before, "Profile"))
            settings.Profiles.push_back({name, ExpandPath(file.ReadString(section.Name, "Maildir")),
                                         file.ReadBool(section.Name, "Default", false),
                                         LowerCase(CvTrim(file.ReadString(section.Name, "PasswordSHA256")))});
    }
    return settings;
}

}  // namespace corvane
