#pragma once

#include <string_view>

namespace corvane {

/// A language, or one of its regional forms.
struct TCvLanguageIdent {
    /// "de"
    std::string_view Language;
    /// "CH"; empty for the language as such.
    std::string_view Sublanguage;
};

/// Each identifier exists once, so their addresses can be compared.
using PCvLanguageIdent = const TCvLanguageIdent*;

/// Ignores case. Null for a language or region that is not known.
PCvLanguageIdent CvGetLanguage(std::string_view language, std::string_view sublanguage = {});

extern const PCvLanguageIdent LANGID_ENGLISH_US;

}  // namespace corvane
