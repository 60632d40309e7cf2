#pragma once

// The mail client's automation objects, as far as send/receive needs them.

#include "platform/mapi/SessionInterfaces.h"

namespace corvane {

struct ICvOutlook : virtual IUnknown {
    static constexpr TGUID IID = StringToGUID("{BF09BBEA-1F3D-40D2-BCE6-72A7C1849A86}");

    /// An object with GetDefaultFolder(kind).
    virtual HRESULT Get_Namespace(OleVariant& mapiNamespace) = 0;
    /// A collection with Count and Item(index), from 1, of objects with Start and Stop.
    virtual HRESULT Get_SyncObjects(OleVariant& syncObjects) = 0;
};

inline constexpr int olFolderInbox = 6;

/// The late-bound events of a sync object. They arrive through the messages of the thread that started it.
inline constexpr TGUID CvSyncObjectEventIID = StringToGUID("{00063085-0000-0000-C000-000000000046}");
inline constexpr TDispID cSyncStartEvent = 0xF001;
/// State, description, value and maximum.
inline constexpr TDispID cSyncProgressEvent = 0xF002;
/// Code and description.
inline constexpr TDispID cSyncErrorEvent = 0xF003;
inline constexpr TDispID cSyncEndEvent = 0xF004;

enum TCvSyncObjectState : std::uint8_t { olSyncStopped, olSyncStarted };

/// Raises ECvMAPIException unless the session is logged on and lives in this process.
TComPtr<ICvOutlook> CvGetOutlookApp(ICvMAPISession& session);

}  // namespace corvane
