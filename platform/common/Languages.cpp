/*
 * Finds a language, with or without a region, in a fixed table and hands out the address of the
 * matching row. CvGetLanguage and LANGID_ENGLISH_US both go through Find, so the same pair gives
 * the same pointer wherever it is asked for, and callers can compare pointers instead of text. The
 * table is constant and has static storage, so its addresses stay valid until the process ends and
 * lookups need no lock.
 */
#include "platform/common/Languages.h"

#include "platform/rtl/Text.h"

namespace corvane {

namespace {

// A row without a region stands for the language as such. The order of the rows does not affect a
// lookup as long as no pair appears twice; of two equal rows only the first would be found.
constexpr TCvLanguageIdent cLanguages[] = {
    {"af"},       {"af", "ZA"},  {"am"},       {"am", "ET"}, {"ar"},       {"ar", "AE"}, {"ar", "BH"}, {"ar", "DZ"},
    {"ar", "EG"}, {"ar", "IQ"},  {"ar", "JO"}, {"ar", "KW"}, {"ar", "LB"}, {"ar", "LY"}, {"ar", "MA"}, {"ar", "OM"},
    {"ar", "QA"}, {"ar", "SA"},  {"ar", "SY"}, {"ar", "TN"}, {"ar", "YE"}, {"az"},       {"az", "AZ"}, {"be"},
    {"be", "BY"}, {"bg"},        {"bg", "BG"}, {"bn"},       {"bn", "BD"}, {"bn", "IN"}, {"bs"},       {"bs", "BA"},
    {"ca"},       {"ca", "ES"},  {"cs"},       {"cs", "CZ"}, {"cy"},       {"cy", "GB"}, {"da"},       {"da", "DK"},
    {"de"},       {"de", "AT"},  {"de", "CH"}, {"de", "DE"}, {"de", "LI"}, {"de", "LU"}, {"el"},       {"el", "GR"},
    {"en"},       {"en", "AU"},  {"en", "BZ"}, {"en", "CA"}, {"en", "GB"}, {"en", "IE"}, {"en", "IN"}, {"en", "JM"},
    {"en", "MY"}, {"en", "NZ"},  {"en", "PH"}, {"en", "SG"}, {"en", "TT"}, {"en", "US"}, {"en", "ZA"}, {"en", "ZW"},
    {"es"},       {"es", "419"}, {"es", "AR"}, {"es", "BO"}, {"es", "CL"}, {"es", "CO"}, {"es", "CR"}, {"es", "DO"},
    {"es", "EC"}, {"es", "ES"},  {"es", "GT"}, {"es", "HN"}, {"es", "MX"}, {"es", "NI"}, {"es", "PA"}, {"es", "PE"},
    {"es", "PR"}, {"es", "PY"},  {"es", "SV"}, {"es", "US"}, {"es", "UY"}, {"es", "VE"}, {"et"},       {"et", "EE"},
    {"eu"},       {"eu", "ES"},  {"fa"},       {"fa", "IR"}, {"fi"},       {"fi", "FI"}, {"fil"},      {"fil", "PH"},
    {"fo"},       {"fo", "FO"},  {"fr"},       {"fr", "BE"}, {"fr", "CA"}, {"fr", "CH"}, {"fr", "FR"}, {"fr", "LU"},
    {"fr", "MC"}, {"ga"},        {"ga", "IE"}, {"gl"},       {"gl", "ES"}, {"gu"},       {"gu", "IN"}, {"he"},
    {"he", "IL"}, {"hi"},        {"hi", "IN"}, {"hr"},       {"hr", "BA"}, {"hr", "HR"}, {"hu"},       {"hu", "HU"},
    {"hy"},       {"hy", "AM"},  {"id"},       {"id", "ID"}, {"is"},       {"is", "IS"}, {"it"},       {"it", "CH"},
    {"it", "IT"}, {"ja"},        {"ja", "JP"}, {"ka"},       {"ka", "GE"}, {"kk"},       {"kk", "KZ"}, {"km"},
    {"km", "KH"}, {"kn"},        {"kn", "IN"}, {"ko"},       {"ko", "KR"}, {"ky"},       {"ky", "KG"}, {"lb"},
    {"lb", "LU"}, {"lo"},        {"lo", "LA"}, {"lt"},       {"lt", "LT"}, {"lv"},       {"lv", "LV"}, {"mk"},
    {"mk", "MK"}, {"ml"},        {"ml", "IN"}, {"mn"},       {"mn", "MN"}, {"mr"},       {"mr", "IN"}, {"ms"},
    {"ms", "BN"}, {"ms", "MY"},  {"mt"},       {"mt", "MT"}, {"nb"},       {"nb", "NO"}, {"ne"},       {"ne", "NP"},
    {"nl"},       {"nl", "BE"},  {"nl", "NL"}, {"nn"},       {"nn", "NO"}, {"no"},       {"no", "NO"}, {"pa"},
    {"pa", "IN"}, {"pl"},        {"pl", "PL"}, {"pt"},       {"pt", "BR"}, {"pt", "PT"}, {"rm"},       {"rm", "CH"},
    {"ro"},       {"ro", "MD"},  {"ro", "RO"}, {"ru"},       {"ru", "RU"}, {"si"},       {"si", "LK"}, {"sk"},
    {"sk", "SK"}, {"sl"},        {"sl", "SI"}, {"sq"},       {"sq", "AL"}, {"sr"},       {"sr", "BA"}, {"sr", "ME"},
    {"sr", "RS"}, {"sv"},        {"sv", "FI"}, {"sv", "SE"}, {"sw"},       {"sw", "KE"}, {"ta"},       {"ta", "IN"},
    {"te"},       {"te", "IN"},  {"th"},       {"th", "TH"}, {"tr"},       {"tr", "TR"}, {"uk"},       {"uk", "UA"},
    {"ur"},       {"ur", "PK"},  {"uz"},       {"uz", "UZ"}, {"vi"},       {"vi", "VN"}, {"zh"},       {"zh", "CN"},
    {"zh", "HK"}, {"zh", "MO"},  {"zh", "SG"}, {"zh", "TW"}, {"zu"},       {"zu", "ZA"}};

// Both parts have to match: "DE" with "ch" gives the row {"de", "CH"}, but "de" with "FR", which
// has no row, gives null and does not fall back to {"de"}.
constexpr PCvLanguageIdent Find(std::string_view language, std::string_view sublanguage) {
    // Bound by reference, because the address returned must be that of the row in the table and
    // not of a local copy.
    for (const TCvLanguageIdent& ident : cLanguages)
        if (CvSameText(ident.Language, language) && CvSameText(ident.Sublanguage, sublanguage))
            return &ident;
    return nullptr;
}

}  // namespace

// Worked out at compile time, as constinit demands, so other static objects can use it while they
// are being constructed. If its row were taken out of the table, this would still compile and hold
// null.
constinit const PCvLanguageIdent LANGID_ENGLISH_US = Find("en", "US");

// Without a region only the plain row matches: "pt" gives {"pt"}, not {"pt", "BR"}.
PCvLanguageIdent CvGetLanguage(std::string_view language, std::string_view sublanguage) {
    return Find(language, sublanguage);
}

}  // namespace corvane
