/*
 * Reads the access list of a descriptor string and tells whether this process may register. Parse
 * checks the syntax of the whole list but keeps only the entries about registering, in their
 * order; AllowsThisProcess goes through them until a trustee matches. A trustee is an alias, a
 * numeric id behind a fixed prefix, or a name that the system's user and group databases know. The
 * process is judged by its effective ids.
 */
#include "platform/httpapi/internal/SecurityDescriptor.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>

#include "platform/rtl/Text.h"

namespace corvane::httpapi {
namespace {

constexpr std::string_view cEveryone[] = {"WD", "AU", "BU", "S-1-1-0", "S-1-5-11", "S-1-5-32-545"};
constexpr std::string_view cRoot[] = {"BA", "SY", "S-1-5-18", "S-1-5-32-544"};
constexpr std::string_view cUserIdPrefix = "S-1-22-1-";
constexpr std::string_view cGroupIdPrefix = "S-1-22-2-";

bool IsOwnGroup(gid_t id) {
    // The list that group_member searches need not hold the effective group, hence the separate
    // test.
    return id == getegid() || group_member(id) != 0;
}

bool NamesOwnUserOrGroup(const std::string& name) {
    std::vector<char> buffer(64 << 10);
    passwd userEntry{};
    // A user of that name settles the matter: a group of the same name is then not looked up, even
    // if this process belongs to it.
    if (passwd* user = nullptr; getpwnam_r(name.c_str(), &userEntry, buffer.data(), buffer.size(), &user) == 0 && user)
        return user->pw_uid == geteuid();
    group groupEntry{};
    group* found = nullptr;
    return getgrnam_r(name.c_str(), &groupEntry, buffer.data(), buffer.size(), &found) == 0 && found &&
           IsOwnGroup(found->gr_gid);
}

bool IncludesThisProcess(const std::string& trustee) {
    if (std::ranges::count(cEveryone, trustee) > 0)
        return true;
    if (std::ranges::count(cRoot, trustee) > 0)
        return geteuid() == 0;
    // If no number follows the prefix, the optional is empty and equals no id.
    if (trustee.starts_with(cUserIdPrefix))
        return TryStrToInt<uid_t>(trustee.substr(cUserIdPrefix.size())) == geteuid();
    if (trustee.starts_with(cGroupIdPrefix)) {
        const auto id = TryStrToInt<gid_t>(trustee.substr(cGroupIdPrefix.size()));
        return id && IsOwnGroup(*id);
    }
    return NamesOwnUserOrGroup(trustee);
}

/// Rights are pairs of letters: GX is the right to register, and GA is every right.
bool ConcernsRegistering(std::string_view rights) {
    // Goes on pair by pair, so RGXA is read as RG and XA and does not match GX.
    for (; rights.size() >= 2; rights.remove_prefix(2))
        if (rights.starts_with("GX") || rights.starts_with("GA"))
            return true;
    return false;
}

}  // namespace

std::optional<TSecurityDescriptor> TSecurityDescriptor::Parse(std::string_view text) {
    const TCut list = Cut(text, "D:");
    if (!list.Found)
        return std::nullopt;
    TSecurityDescriptor descriptor;
    std::string_view rest = list.After;
    // The capitals between D: and the first entry are skipped unread. A list without entries still
    // parses, and then allows nobody.
    while (!rest.empty() && IsUpper(rest.front()))
        rest.remove_prefix(1);
    while (!rest.empty()) {
        const TCut entry = Cut(rest.substr(1), ")");
        const auto fields = CvTokenize(entry.Before, ';');
        if (!rest.starts_with('(') || !entry.Found || fields.size() != 6 || (fields[0] != "A" && fields[0] != "D") ||
            !std::ranges::all_of(fields[2], IsUpper) || fields[5].empty())
            return std::nullopt;
        // An entry about other rights must be well formed too, but is then dropped.
        if (ConcernsRegistering(fields[2]))
            descriptor.FEntries.push_back({fields[0] == "A", std::string(fields[5])});
        rest = entry.After;
    }
    return descriptor;
}

bool TSecurityDescriptor::AllowsThisProcess() const {
    const auto deciding = std::ranges::find_if(FEntries, IncludesThisProcess, &TEntry::Trustee);
    return deciding != FEntries.end() && deciding->Allows;
}

}  // namespace corvane::httpapi
