/*
 * Runs the folder dialog component against a mail fixture and a logged-on session. One test swaps
 * in a dialog of its own through the process-wide factory, so that the settings going in, the two
 * validity events and the choice coming out can be seen without a window. The others connect event
 * sinks by hand, take the display away, destroy the session behind the component's back and stream
 * the component as text. The fixture's destructor puts the factory back after each of its tests.
 */
#include "mapi/FMX.fCvMAPIFolderDialog.h"
#include "mapi/FMX.uCvMAPIFolderDialog.h"
#include "platform/mapi/Hooks.h"
#include "platform/rtl/FormStreaming.h"
#include "tests/platform/mapi/MailFixture.h"

namespace corvane::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

TComPtr<ICvMAPIMsgStore> StoreOf(ICvMAPISession& session) {
    return OleCall(TComPtr(&session), &ICvMAPISession::OpenDefaultMsgStore, alReadOnly, false);
}

/// Chooses the inbox if the sinks allow it, and names the store after the settings that it was given.
struct TInboxPicker : TCvMAPIFolderDialogImpl {
    using TCvMAPIFolderDialogImpl::TCvMAPIFolderDialogImpl;

    // The answer starts as true and passes through both events by reference, the store first. The
    // IDs and names are stored even when the answer has become false, so it is the caller that
    // must leave them alone then.
    HRESULT Execute(bool& chosen) override {
        return SafeCall([&] {
            const auto store = StoreOf(GetSession());
            chosen = true;
            DoOnIsValidMsgStore(*store, chosen);
            DoOnIsValidFolder(*OleCall(store, &ICvMAPIMsgStore::OpenDefaultFolder, ftInbox), chosen);
            FSelectedMsgStoreID = FInitialMsgStoreID;
            FSelectedFolderID = FInitialFolderID;
            FSelectedMsgStoreName =
                FCaption + ' ' + std::to_string(FFolderTypes) + (FAllowSelectMsgStore ? " any" : "");
            FSelectedFolderName = "Inbox";
        });
    }
};

struct FolderDialog : testing::Test {
    FolderDialog() {
        Session.Logon();
        Dialog.SetMAPISession(&Session);
    }
    // The factory is shared by the whole process. Without this line a later test would still get
    // the dialog that an earlier one installed.
    ~FolderDialog() override { SetCreateFolderDialogProc(CreateFolderDialog); }

    TMailFixture Mail;
    TCvMAPISession Session;
    TCvMAPIFolderDialog Dialog;
};

TEST_F(FolderDialog, PassesItsSettingsAndKeepsTheLastChoice) {
    SetCreateFolderDialogProc(
        [](TSession& session) -> TComPtr<ICvMAPIFolderDialog> { return MakeCom<TInboxPicker>(session); });
    Dialog.InitialMsgStoreID = TBlob{"store"};
    Dialog.InitialFolderID = TBlob{"folder"};
    Dialog.DisplayFolderTypes = {dftUnknown, dftJunkFolder};
    EXPECT_TRUE(Dialog.Execute());

    Dialog.Caption = "Another";
    Dialog.OnIsValidMessageStore = [](TObject&, ICvMAPIMsgStore&, bool& isValid) { isValid = false; };
    EXPECT_FALSE(Dialog.Execute());
    // The store handler from above stays set, but the dialog raises the folder event regardless of
    // the first answer, so this handler still runs. Its exception has to cross an HRESULT, and
    // comes back with its text as an EOleException.
    Dialog.OnIsValidFolder = [](TObject&, ICvMAPIFolder&, bool&) { throw Exception("Handler failed"); };
    EXPECT_EQ(ErrorOf([&] { Dialog.Execute(); }), "EOleException: Handler failed");

    EXPECT_TRUE(Dialog.GetMsgStoreID() == TBlob{"store"});
    EXPECT_TRUE(Dialog.GetFolderID() == TBlob{"folder"});
    // The text dates from the first run: neither the refused nor the failed one replaced it with
    // "Another". 65537 is 65536 + 1, the mask with bits 0 and 16 for the two folder types, and
    // "any" shows that choosing a store is allowed by default.
    EXPECT_EQ(Dialog.GetMsgStoreName(), "Select a folder.. 65537 any");
    EXPECT_EQ(Dialog.GetFolderName(), "Inbox");
}

TEST_F(FolderDialog, EachSinkSeesTheAnswerOfTheOneBefore) {
    TCvMAPIFolderDialog second;
    TComponentDispatch stranger;
    Dialog.OnIsValidMessageStore = [](TObject&, ICvMAPIMsgStore&, bool& isValid) { isValid = false; };
    second.OnIsValidMessageStore = [](TObject&, ICvMAPIMsgStore&, bool& isValid) { isValid = !isValid; };
    const auto dialog = MakeCom<TCvMAPIFolderDialogImpl>(*MakeCom<TSession>());
    int cookie = 0;
    CvInterfaceConnect(*dialog, ICvMAPIFolderDialogDEvents::IID, Dialog, cookie);
    CvInterfaceConnect(*dialog, ICvMAPIFolderDialogDEvents::IID, second, cookie);
    // A component without the events interface is turned away when it connects, not when an event
    // is raised.
    EXPECT_EQ(CodeOf([&] { CvInterfaceConnect(*dialog, ICvMAPIFolderDialogDEvents::IID, stranger, cookie); }),
              E_NOINTERFACE);

    bool isValid = true;
    dialog->DoOnIsValidMsgStore(*Session.OpenDefaultMsgStore(alReadOnly, false), isValid);
    // True becomes false in the first sink, and the second turns that into true. Had the second
    // seen the initial true, or run first, the result would be false.
    EXPECT_TRUE(isValid);
}

TEST_F(FolderDialog, AnswersFalseWithoutADisplay) {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        unsetenv(variable);
    EXPECT_FALSE(Dialog.Execute());
}

TEST_F(FolderDialog, ForgetsASessionThatIsDestroyed) {
    // The temporary session dies at the end of this statement, so the component must have dropped
    // its pointer by the next one.
    Dialog.SetMAPISession(std::make_unique<TCvMAPISession>().get());
    EXPECT_EQ(Dialog.GetMAPISession(), nullptr);
    EXPECT_EQ(ErrorOf([&] { Dialog.Execute(); }), "ECvMAPIException: No session specified!");
}

TEST(FolderDialogText, StoresItsSessionAndFolderTypesThatDiffer) {
    TDataModule module;
    auto& session = module.CreateComponent<TCvMAPISession>();
    auto& dialog = module.CreateComponent<TCvMAPIFolderDialog>();
    session.SetName("Mail");
    dialog.SetName("Picker");
    dialog.SetMAPISession(&session);
    EXPECT_THAT(WriteComponentText(module),
                AllOf(HasSubstr("AllowSelectMsgStore = true"), Not(HasSubstr("DisplayFolderTypes"))));

    // The default set was left out of the text above. A set that differs is written, and the
    // reference to the session is found again by its name among the copy's own components.
    dialog.DisplayFolderTypes = {dftInbox};
    TDataModule copy;
    ReadComponentText(WriteComponentText(module), copy);
    const auto& read = dynamic_cast<TCvMAPIFolderDialog&>(*copy.FindComponent("Picker"));
    EXPECT_EQ(read.DisplayFolderTypes.Mask(), 2U);
    EXPECT_EQ(read.GetMAPISession(), copy.FindComponent("Mail"));
}

}  // namespace
}  // namespace corvane::test
