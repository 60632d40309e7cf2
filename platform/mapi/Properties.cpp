#include "platform/mapi/Properties.h"

#include <fmt/core.h>

#include <mutex>
#include <set>

#include "platform/common/Codings.h"
#include "platform/rtl/Immortal.h"
#include "platform/rtl/Text.h"

namespace corvane {

std::string TCvMAPIPropValue::AsString() const {
    if (const TBlob* blob = Value.Blob())
        return UpperCase(CvHexEncode(blob->Bytes));
    if (const Variant* scalar = Value.Scalar(); scalar && scalar->VarType() == varDate)
        return ReplaceAll(DateTimeToISO8601(scalar->AsDateTime()), "T", " ");
    return Value.As<std::string>();
}

std::string_view InternPropName(std::string_view name) {
    static TImmortal<std::pair<std::mutex, std::set<std::string, std::less<>>>> names;
    const std::scoped_lock lock(names->first);
    auto found = names->second.find(name);
    if (found == names->second.end())
        found = names->second.emplace(name).first;
    return *found;
}

TCvMAPIPropInfo GetPropInfo(const TCvMAPIPropDef& definition, bool withName) {
    const bool named = definition.PropSet != TGUID{};
    if (named && withName)
        return {true, definition.NameID, definition.PropSet};
    return {named};
}

std::string PropTypeToStr(std::uint32_t type) {
    switch (type) {
        case PT_LONG: return "Long";
        case PT_BOOLEAN: return "Boolean";
        case PT_I8: return "Int64";
        case PT_UNICODE: return "Unicode";
        case PT_SYSTIME: return "SysTime";
        case PT_BINARY: return "Binary";
        default: return fmt::format("${:04X}", type);
    }
}

}  // namespace corvane
