#pragma once

// cvmapi draws nothing itself. A user-interface library sets these routines when it is loaded.

#include "platform/mapi/SessionInterfaces.h"

namespace corvane {

class TCvMAPIProp;
class TSession;

using TShowFieldsProc = void (*)(const TComPtr<ICvMAPITableBase>& table);
using TShowPropertiesProc = void (*)(TCvMAPIProp& mapiProp);
using TCreateFolderDialogProc = TComPtr<ICvMAPIFolderDialog> (*)(TSession& session);

void SetShowFieldsProc(TShowFieldsProc proc);
void SetShowPropertiesProc(TShowPropertiesProc proc);
void SetCreateFolderDialogProc(TCreateFolderDialogProc proc);

/// An operation whose routine is null answers MAPI_E_NO_SUPPORT.
struct TCvMAPIHooks {
    TShowFieldsProc ShowFields = nullptr;
    TShowPropertiesProc ShowProperties = nullptr;
    TCreateFolderDialogProc CreateFolderDialog = nullptr;
};

const TCvMAPIHooks& GetMAPIHooks();

}  // namespace corvane
