#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::httpapi {

/// Who may register a reserved prefix: "D:(D;;GX;;;guest)(A;;GX;;;WD)" is everyone but the user guest.
class TSecurityDescriptor {
public:
    static std::optional<TSecurityDescriptor> Parse(std::string_view text);

    /// The first entry that names the process's user or one of its groups decides; without one the answer is no.
    bool AllowsThisProcess() const;

private:
    struct TEntry {
        bool Allows;
        std::string Trustee;
    };

    /// Only those that concern the right to register.
    std::vector<TEntry> FEntries;
};

}  // namespace corvane::httpapi
