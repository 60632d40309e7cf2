#include "platform/mapi/Hooks.h"

namespace corvane {
namespace {

constinit TCvMAPIHooks hooks;

}  // namespace

void SetShowFieldsProc(TShowFieldsProc proc) {
    hooks.ShowFields = proc;
}

void SetShowPropertiesProc(TShowPropertiesProc proc) {
    hooks.ShowProperties = proc;
}

void SetCreateFolderDialogProc(TCreateFolderDialogProc proc) {
    hooks.CreateFolderDialog = proc;
}

const TCvMAPIHooks& GetMAPIHooks() {
    return hooks;
}

}  // namespace corvane
