#pragma once

// Keeps passwords and session ids out of the logs.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

inline constexpr size_t cSessionIdLength = 40;
inline constexpr std::string_view cMask = "***";

std::string HashSessionId(std::string_view sessionId);
/// Replaces every word that looks like a generated session id by its hash.
std::string HideSessionIds(std::string_view text);

/// Whether a parameter or field of this name holds a password or a session id.
bool IsSecretName(std::string_view name);

/// Masks the secrets of texts, and remembers them so that it can also hide them where they turn up without a name.
/// A password becomes "***" and a session id its hash. Takes linear time on any input, well-formed or not.
class TSecrets {
public:
    /// What to show for the value of a secret name.
    std::string Mask(std::string_view name, std::string_view value);
    /// For JSON, XML and the like.
    std::string MaskDocument(std::string_view text);
    /// For a query or form fields.
    std::string MaskForm(std::string_view text);

    /// Hides the secrets that have been met so far, and session ids.
    std::string Hide(std::string_view text) const;
    bool HasPassword() const { return FHasPassword; }

private:
    struct TSecret {
        std::string Text;
        std::string Replacement;
    };

    std::vector<TSecret> FKnown;
    bool FHasPassword = false;
};

bool IsPasswordName(std::string_view name);

/// What to show for a named value of the application's.
std::string MaskValue(std::string_view name, std::string_view value);

}  // namespace corvane
