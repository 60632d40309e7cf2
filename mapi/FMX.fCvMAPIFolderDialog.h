#pragma once

#include "platform/mapi/Session.h"
#include "platform/mapi/Wrapper.h"
#include "platform/ui/Forms.h"

namespace corvane {

/// The folder dialog of a session in this process.
class TCvMAPIFolderDialogImpl : public TCvMAPIFolderDialogBase {
public:
    explicit TCvMAPIFolderDialogImpl(TSession& session);

    /// Fails unless the session is logged on.
    HRESULT Execute(bool& chosen) override;

    /// For the form. Each asks every sink in turn, so the last one has the last word, and raises a sink's failure.
    void DoOnIsValidFolder(ICvMAPIFolder& folder, bool& isValid);
    void DoOnIsValidMsgStore(ICvMAPIMsgStore& msgStore, bool& isValid);

private:
    static void DEventConnect(IUnknown& sink, bool connecting);

    TConnectionPoint& FEvents;
};

/// The form has no controls.
class TFrmCvMAPIFolderDialog : public TForm {
public:
    explicit TFrmCvMAPIFolderDialog(TComponent* owner = nullptr);

    /// With nothing to pick from, it shows nothing and answers that no folder was chosen.
    bool Execute(TCvMAPIFolderDialogImpl&) { return false; }
};

/// cvmapi is given this routine when the library loads.
TComPtr<ICvMAPIFolderDialog> CreateFolderDialog(TSession& session);

}  // namespace corvane
