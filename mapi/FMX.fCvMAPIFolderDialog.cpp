#include "mapi/FMX.fCvMAPIFolderDialog.h"

#include "platform/mapi/Hooks.h"
#include "ui_FMX.fCvMAPIFolderDialog.h"

namespace corvane {

[[maybe_unused]] static const bool cRegistered = (SetCreateFolderDialogProc(CreateFolderDialog), true);

TComPtr<ICvMAPIFolderDialog> CreateFolderDialog(TSession& session) {
    return MakeCom<TCvMAPIFolderDialogImpl>(session);
}

TCvMAPIFolderDialogImpl::TCvMAPIFolderDialogImpl(TSession& session)
    : TCvMAPIFolderDialogBase(session),
      FEvents(CreateConnectionPoint(ICvMAPIFolderDialogDEvents::IID, DEventConnect)) {}

void TCvMAPIFolderDialogImpl::DEventConnect(IUnknown& sink, bool connecting) {
    if (connecting)
        Query<ICvMAPIFolderDialogDEvents>(sink);  // raises for a sink that lacks the interface
}

HRESULT TCvMAPIFolderDialogImpl::Execute(bool& chosen) {
    chosen = false;
    return MAPICall([&] {
        CheckActive("Execute", true);
        std::unique_ptr<TFrmCvMAPIFolderDialog> form;
        try {
            form = std::make_unique<TFrmCvMAPIFolderDialog>();
        } catch (const EUserInterfaceError&) {
            return;  // where no form can be made, nothing can be picked either
        }
        chosen = form->Execute(*this);
    });
}

void TCvMAPIFolderDialogImpl::DoOnIsValidFolder(ICvMAPIFolder& folder, bool& isValid) {
    FEvents.Notify(&ICvMAPIFolderDialogDEvents::IsValidFolder, *this, folder, isValid);
}

void TCvMAPIFolderDialogImpl::DoOnIsValidMsgStore(ICvMAPIMsgStore& msgStore, bool& isValid) {
    FEvents.Notify(&ICvMAPIFolderDialogDEvents::IsValidMessageStore, *this, msgStore, isValid);
}

TFrmCvMAPIFolderDialog::TFrmCvMAPIFolderDialog(TComponent* owner)
    : TForm(owner, SetUpFrom<Ui::FrmCvMAPIFolderDialog>) {}

}  // namespace corvane
