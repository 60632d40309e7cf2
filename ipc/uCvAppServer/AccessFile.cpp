/*
 * Reads a folder's access rules from disk or from a resource archive and judges requests by them.
 * A missing file yields no object at all, whereas one that exists but cannot be read yields an
 * object without text, and that forbids every request.
 */
#include "ipc/uCvAppServer/internal/AccessFile.h"

#include "ipc/uCvAppServer/Types.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFile.h"

namespace corvane {

template <class Read>
TAccessFile::TAccessFile(Read read) {
    try {
        FText = read();
    } catch (const Exception&) {
        // The failure is kept as a state instead of being raised, so that the caller cannot
        // mistake it for a folder without rules.
        FText.reset();
    }
}

std::optional<TAccessFile> TAccessFile::OnDisk(std::string_view folder) {
    const std::string path = Concat(folder, cName);
    if (NameIsFree(path))
        return std::nullopt;
    return TAccessFile([&] { return ReadFile(path); });
}

std::optional<TAccessFile> TAccessFile::InArchive(const TCvAppServerResource& archive, std::string_view folder) {
    const int index = archive.IndexOf(Concat(folder, cName));
    if (index < 0)
        return std::nullopt;
    return TAccessFile([&] { return archive.Read(index); });
}

TCvAppServerPermission TAccessFile::Judge(const TCvHTTPServerRequest& request) const {
    // A NUL means UTF-16 or worse, in which no rule would be recognised.
    if (!FText || FText->find('\0') != std::string::npos)
        return permForbidden;
    try {
        const TIniFile rules(*FText);
        const std::string require = LowerCase(rules.ReadString("Authentication", "Require"));
        // Any other value, or none, leaves the folder open to everyone.
        if (require != "valid-user" && require != "list")
            return permOK;
        if (request.AuthenticationType == authNone)
            return permUnauthorized;
        // For "list" the logon name must also have an entry under Users.
        return require == "valid-user" || rules.Find("Users", request.LogonName) ? permOK : permForbidden;
    } catch (const EConvertError&) {
        return permForbidden;
    }
}

bool TAccessFile::InstallIn(std::string_view folder) const {
    if (!FText)
        return false;
    // An existing file is never overwritten; the result then says whether its text is already the
    // same. An unreadable one counts as different.
    if (const auto present = OnDisk(folder))
        return present->FText == FText;
    WriteFileAtomically(Concat(folder, cName), *FText);
    return true;
}

}  // namespace corvane
