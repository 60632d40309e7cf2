#pragma once

// The properties of stores, folders and messages.

#include "platform/mapi/Types.h"

namespace corvane {

inline constexpr std::uint32_t PT_LONG = 0x0003;
inline constexpr std::uint32_t PT_BOOLEAN = 0x000B;
inline constexpr std::uint32_t PT_I8 = 0x0014;
inline constexpr std::uint32_t PT_UNICODE = 0x001F;
inline constexpr std::uint32_t PT_SYSTIME = 0x0040;
inline constexpr std::uint32_t PT_BINARY = 0x0102;

struct TCvMAPIPropDef {
    /// The property's number in the upper half, and its type in the lower.
    std::uint32_t Tag = 0;
    std::string_view Name;
    /// Only a named property has these two.
    std::uint32_t NameID = 0;
    TGUID PropSet{};

    constexpr std::uint32_t Type() const { return Tag & 0xFFFF; }
};

inline constexpr TCvMAPIPropDef PR_MESSAGE_CLASS{0x001A001F, "PR_MESSAGE_CLASS"};
inline constexpr TCvMAPIPropDef PR_SUBJECT{0x0037001F, "PR_SUBJECT"};
inline constexpr TCvMAPIPropDef PR_CLIENT_SUBMIT_TIME{0x00390040, "PR_CLIENT_SUBMIT_TIME"};
inline constexpr TCvMAPIPropDef PR_TRANSPORT_MESSAGE_HEADERS{0x007D001F, "PR_TRANSPORT_MESSAGE_HEADERS"};
inline constexpr TCvMAPIPropDef PR_SENDER_NAME{0x0C1A001F, "PR_SENDER_NAME"};
inline constexpr TCvMAPIPropDef PR_SENDER_EMAIL_ADDRESS{0x0C1F001F, "PR_SENDER_EMAIL_ADDRESS"};
inline constexpr TCvMAPIPropDef PR_DISPLAY_CC{0x0E03001F, "PR_DISPLAY_CC"};
inline constexpr TCvMAPIPropDef PR_DISPLAY_TO{0x0E04001F, "PR_DISPLAY_TO"};
inline constexpr TCvMAPIPropDef PR_MESSAGE_DELIVERY_TIME{0x0E060040, "PR_MESSAGE_DELIVERY_TIME"};
inline constexpr TCvMAPIPropDef PR_MESSAGE_SIZE{0x0E080014, "PR_MESSAGE_SIZE"};
inline constexpr TCvMAPIPropDef PR_PARENT_ENTRYID{0x0E090102, "PR_PARENT_ENTRYID"};
inline constexpr TCvMAPIPropDef PR_READ{0x0E69000B, "PR_READ"};
inline constexpr TCvMAPIPropDef PR_OBJECT_TYPE{0x0FFE0003, "PR_OBJECT_TYPE"};
inline constexpr TCvMAPIPropDef PR_ENTRYID{0x0FFF0102, "PR_ENTRYID"};
inline constexpr TCvMAPIPropDef PR_INTERNET_MESSAGE_ID{0x1035001F, "PR_INTERNET_MESSAGE_ID"};
inline constexpr TCvMAPIPropDef PR_DISPLAY_NAME{0x3001001F, "PR_DISPLAY_NAME"};
inline constexpr TCvMAPIPropDef PR_DEFAULT_STORE{0x3400000B, "PR_DEFAULT_STORE"};
inline constexpr TCvMAPIPropDef PR_CONTENT_COUNT{0x36020003, "PR_CONTENT_COUNT"};
inline constexpr TCvMAPIPropDef PR_CONTENT_UNREAD{0x36030003, "PR_CONTENT_UNREAD"};
inline constexpr TCvMAPIPropDef PR_HASATTACH{0x0E1B000B, "PR_HASATTACH"};
inline constexpr TCvMAPIPropDef PR_BODY{0x1000001F, "PR_BODY"};
inline constexpr TCvMAPIPropDef PR_HTML{0x10130102, "PR_HTML"};
inline constexpr TCvMAPIPropDef PR_ATTACH_SIZE{0x0E200003, "PR_ATTACH_SIZE"};
inline constexpr TCvMAPIPropDef PR_ATTACH_NUM{0x0E210003, "PR_ATTACH_NUM"};
inline constexpr TCvMAPIPropDef PR_ATTACH_DATA_BIN{0x37010102, "PR_ATTACH_DATA_BIN"};
inline constexpr TCvMAPIPropDef PR_ATTACH_LONG_FILENAME{0x3707001F, "PR_ATTACH_LONG_FILENAME"};
inline constexpr TCvMAPIPropDef PR_ATTACH_MIME_TAG{0x370E001F, "PR_ATTACH_MIME_TAG"};

struct TCvMAPIPropValue {
    TCvMAPIPropDef Definition;
    OleVariant Value;

    /// Bytes in hexadecimal, and times in local time.
    std::string AsString() const;
};

struct TCvMAPIPropInfo {
    bool Named = false;
    OleVariant ID;
    TGUID PropSet{};
};

/// Keeps a name for as long as the process lives, since definitions refer to their names.
std::string_view InternPropName(std::string_view name);

/// Whether the property is named; with `withName`, also its identifier and its property set.
TCvMAPIPropInfo GetPropInfo(const TCvMAPIPropDef& definition, bool withName);
/// Such as "Long" or "Unicode"; the number, for a type that it does not know.
std::string PropTypeToStr(std::uint32_t type);

}  // namespace corvane
