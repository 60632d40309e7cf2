#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/com/Dispatch.h"
#include "platform/rtl/Set.h"

namespace corvane {

using TCvMAPIString = std::string;
/// Names a store, a folder or a message. Its bytes stay valid across sessions.
using TCvMAPIEntryID = OleVariant;
using TCvMAPIPropDefID = std::uint32_t;
using TOleEnum = std::uint32_t;

enum TCvMAPIObjectType : std::uint8_t { otUnknown = 0, otMsgStore = 1, otFolder = 3, otMessage = 5 };
enum TCvMAPIAccessLevel : std::uint8_t { alReadOnly, alReadWrite, alBestAccess };
enum TCvMAPIFlushFlag : std::uint8_t { ffUpload, ffDownload };
using TCvMAPIFlushFlags = TCvSet<TCvMAPIFlushFlag>;

enum TCvMAPIFolderType : std::uint8_t {
    ftUnknown,
    ftInbox,
    ftOutbox,
    ftDeleted,
    ftSentItems,
    ftIPMRoot,
    ftSearch,
    ftCommon,
    ftPersonal,
    ftContact,
    ftAppointment,
    ftJournal,
    ftStickyNote,
    ftTask,
    ftDraft,
    ftSyncIssues,
    ftJunkFolder,
};
/// Bit n stands for the folder type with ordinal n.
using TCvMAPIFolderTypes = std::uint32_t;

inline constexpr HRESULT MAPI_E_NO_SUPPORT = 0x80040102;
inline constexpr HRESULT MAPI_E_INVALID_ENTRYID = 0x80040107;
inline constexpr HRESULT MAPI_E_NOT_FOUND = 0x8004010F;
inline constexpr HRESULT MAPI_E_CORRUPT_DATA = 0x8004011B;
inline constexpr HRESULT MAPI_E_NO_ACCESS = 0x80070005;
inline constexpr HRESULT MAPI_E_VERSION = 0x80040110;
inline constexpr HRESULT MAPI_E_LOGON_FAILED = 0x80040111;
inline constexpr HRESULT MAPI_E_USER_CANCEL = 0x80040113;
inline constexpr HRESULT MAPI_E_DISK_ERROR = 0x80040116;
inline constexpr HRESULT MAPI_E_END_OF_SESSION = 0x80040200;
inline constexpr HRESULT MAPI_E_NOT_INITIALIZED = 0x80040605;

class ECvMAPIException : public EOleException {
public:
    using EOleException::EOleException;
};

/// Each argument takes the place of the format's next "%s".
ECvMAPIException CreateCvMAPIException(HRESULT code, std::string_view format,
                                       std::initializer_list<std::string_view> args = {});

/// Set by a module that turns cvmapi's failure results into exceptions. While it is false, cvmapi also hands each
/// failure to the application's exception handler, so that none goes unnoticed.
extern bool ModuleContainsClientExceptionHandler;

/// Runs the body of a method of cvmapi.
template <class Body>
HRESULT MAPICall(Body&& body) {
    const HRESULT result = SafeCall(body);
    if (!Failed(result) || ModuleContainsClientExceptionHandler)
        return result;
    std::string description = TakeErrorInfo(result);
    ReportFailure(SetErrorInfo(result, description));
    return SetErrorInfo(result, std::move(description));
}

/// MAPI_E_NO_SUPPORT, with a text that names the operation.
HRESULT NoSupport(std::string_view operation);

ECvMAPIException NotLoggedOnError(std::string_view operation);

constexpr bool SameGuid(const TGUID& a, const TGUID& b) {
    return a == b;
}

}  // namespace corvane
