/*
 * Tests the session component against a mailbox on disk, mostly twice: with its inner session in
 * this process and with it in a server process. The parameter goes into the client settings as
 * OtherBitness, which decides between the two, and the tests expect the same behaviour except
 * where they ask for Remote. They cover logon and its events, stores, messages and files, the
 * choice of a client, the mirroring of settings into the live session, and streaming. A second
 * group runs only with a server process and kills, stops or abandons it.
 */
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "mapi/FMX.uCvMAPIFolderDialog.h"
#include "mapi/FMX.uCvMAPIOutlook.h"
#include "mapi/FMX.uCvMAPISession.h"
#include "platform/mapi/Outlook.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/FormStreaming.h"
#include "platform/rtl/Text.h"
#include "tests/platform/mapi/MailFixture.h"

namespace corvane::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// An arbitrary property set for the named property that is registered below.
constexpr TGUID cTestPropSet = StringToGUID("{6A1E2B3C-4D5E-4F60-8172-93A4B5C6D7E8}");

// Makes one section of the settings. Client("Maildir", true) gives "[Client Maildir]" and
// "OtherBitness=1" on two lines. The text ends with a line break, so sections can simply be
// joined, and their order is kept.
std::string Client(std::string_view name, bool otherBitness) {
    return Concat("[Client ", name, "]\nOtherBitness=", otherBitness ? "1" : "0", "\n");
}

// Works before a logon too: asking for the session info is enough to have the inner session made.
// The result equals getpid() when that session lives in this process.
int ProcessOf(TCvMAPISession& session) {
    return static_cast<int>(OleCall(session.GetSessionInfo(), &ICvMAPISessionInfo::Get_ProcessID));
}

/// A zombie has ended, too.
bool HasEnded(int process) {
    // A process that is gone has no stat file, so reading it throws. SafeCall swallows the
    // exception and the text stays empty. Otherwise the state letter follows the closing bracket
    // of the program's name, as in "42 (name) Z 1".
    std::string status;
    SafeCall([&] { status = ReadFile("/proc/" + std::to_string(process) + "/stat"); });
    return status.empty() || Contains(status, ") Z");
}

// Opens the component for the tests: it can be made to build the wrong kind of session or to skip
// the logon dialog, and it shows whether an inner session exists.
struct TProbe : TCvMAPISession {
    using TCvMAPISession::HasIntSession;

    // For two bools, != is an exclusive or. With WrongKind off the request passes unchanged, and
    // with it on, the opposite kind is made.
    TComPtr<ICvMAPISession> CreateIntSession(bool outOfProcess) override {
        return TCvMAPISession::CreateIntSession(outOfProcess != WrongKind);
    }
    // Reads the settings that the inner session really has, not the component's copy of them. An
    // inner session is made if there is none.
    TComPtr<ICvMAPILogonInfo> LiveLogonInfo() { return OleCall(GetIntSession(), &ICvMAPISession::Get_LogonInfo); }
    /// Agrees to what the session proposes, without a dialog.
    HRESULT ShowLogonDialog(ICvMAPISession& session, std::string_view profiles, bool askPassword, std::string& profile,
                            std::string& password) override {
        // Success without touching the last two arguments accepts the proposed profile and
        // password as they are.
        return AskNobody ? S_OK : TCvMAPISession::ShowLogonDialog(session, profiles, askPassword, profile, password);
    }

    bool WrongKind = false;
    bool AskNobody = false;
};

/// The parameter says whether the session lives in another process.
struct SessionRules : testing::TestWithParam<bool> {
    // Members are initialised in the order of their declaration. Mail uses this value, so it must
    // stay first, and Session must stay last, so that it is destroyed while the mailbox still
    // exists.
    const bool Remote = GetParam();
    TMailFixture Mail{Client("Maildir", Remote) + Client("ExchangeMAPI", Remote)};
    TProbe Session;
};

INSTANTIATE_TEST_SUITE_P(, SessionRules, testing::Bool(),
                         [](auto each) { return each.param ? "OutOfProcess" : "InProcess"; });

TEST_P(SessionRules, LogsOnAndOffWithItsEvents) {
    std::vector<std::string> log;
    // The inner lambda copies the name, because it outlives this call, but refers to the log and
    // the session. Each entry also records whether the session was active at the moment of the
    // event.
    const auto note = [&](std::string name) {
        return [&, name](TObject& sender) {
            EXPECT_EQ(&sender, &Session);
            log.push_back(name + (Session.GetActive() ? " on" : " off"));
        };
    };
    Session.OnBeforeLogon = note("BeforeLogon");
    Session.OnAfterLogon = note("AfterLogon");
    Session.OnBeforeLogoff = note("BeforeLogoff");
    Session.OnAfterLogoff = note("AfterLogoff");

    // Logging off an idle session must do nothing at all: no event, which the log at the end
    // proves, and no inner session made just to be asked.
    Session.Logoff();
    EXPECT_FALSE(Session.GetActive());
    EXPECT_FALSE(Session.HasIntSession());

    // Setting Active logs on, and the Logon after it finds the session active. The log has just
    // one pair of logon events, so the second call raised none.
    Session.SetActive(true);
    Session.Logon();
    EXPECT_EQ(ProcessOf(Session) != getpid(), Remote);
    EXPECT_EQ(Session.GetVersion(), "8.2.3.21 64-bit");
    EXPECT_EQ(OleCall(Session.GetSessionInfo(), &ICvMAPISessionInfo::Get_ProfileName), "Work");
    EXPECT_EQ(Session.GetProfiles("|"), "Broken|Work");
    EXPECT_TRUE(Session.HasDefaultProfile());
    EXPECT_TRUE(Session.CompareEntryIDs(Session.GetDefaultMsgStoreID(), Session.GetDefaultMsgStoreID()));
    Session.FlushQueues({ffUpload, ffDownload});
    EXPECT_EQ(CodeOf([&] { Session.OpenDefaultMsgStore(alReadOnly, false); }), S_OK);
    // The Outlook object is available only from a session in this process.
    EXPECT_EQ(CodeOf([&] { CvGetOutlookApp(*Query<ICvMAPISession>(Session)); }), Remote ? MAPI_E_NO_SUPPORT : S_OK);
    EXPECT_EQ(CodeOf([&] { Session.OpenAddressBook(true); }), MAPI_E_NO_SUPPORT);
    Session.SetActive(false);
    // Before a change the session still has its old state, and after it the new one. The first
    // event therefore sees it off and the third sees it on.
    EXPECT_THAT(log, ElementsAre("BeforeLogon off", "AfterLogon on", "BeforeLogoff on", "AfterLogoff off"));
}

TEST_P(SessionRules, OpensStoresFoldersAndMessagesWithTheirTablesAndProperties) {
    Session.Logon();
    EXPECT_THAT(ColumnOf(Session.GetMsgStoresTable(), 0), ElementsAre("Work"));
    const auto store = Session.OpenMsgStore(Session.GetDefaultMsgStoreID(), alReadOnly, false, false);
    // Objects lead back to the very session that opened them, also when that session is in another
    // process.
    EXPECT_EQ(OleCall(store, &ICvMAPIWrapper::Get_Session), Query<ICvMAPISession>(Session));
    const auto root = OleCall(store, &ICvMAPIMsgStore::OpenDefaultFolder, ftIPMRoot);
    EXPECT_THAT(ColumnOf(OleCall(root, &ICvMAPIFolder::GetHierarchyTable), 0), ElementsAre("Inbox", "Sent"));
    EXPECT_EQ(CodeOf([&] { OleCall(store, &ICvMAPIMsgStore::OpenDefaultFolder, ftContact); }), MAPI_E_NOT_FOUND);

    const auto contents =
        OleCall(OleCall(store, &ICvMAPIMsgStore::OpenDefaultFolder, ftInbox), &ICvMAPIFolder::GetContentsTable);
    EXPECT_THAT(ColumnOf(contents, 0), ElementsAre("First", "Second"));
    // Reading the column has moved the cursor through the table. It must go back before the first
    // row, and Next then enters that row.
    OleCheck(contents->Rewind());
    OleCheck(contents->Next());
    const TCvMAPIEntryID id = OleCall(contents, &ICvMAPITable::Get_EntryID);
    TCvMAPIObjectType type = otUnknown;
    const auto message = Query<ICvMAPIMessage>(*Session.OpenEntry(id, type, alReadOnly, false));
    EXPECT_EQ(type, otMessage);
    EXPECT_TRUE(Session.CompareEntryIDs(OleCall(message, &ICvMAPIProp::Get_EntryID), id));
    EXPECT_TRUE(Query<ICvMAPIMessage>(*Session.OpenEntry(id, ICvMAPIMessage::IID, 0, type)));
    // FindEntry answers a missing entry with null and an unknown type, and does not raise. The
    // type held otMessage before, so it must be reset.
    EXPECT_FALSE(Session.FindEntry(TBlob{"Work/./gone"}, type, alReadOnly, false));
    EXPECT_EQ(type, otUnknown);

    // Null asks for all properties. A list would limit the answer to its own entries.
    OleCheck(message->GetPropValues(nullptr));
    const auto properties = OleCall(message, &ICvMAPIProp::Get_Properties);
    std::vector<std::string> texts;
    for (int i = 0; i < OleCall(properties, &ICvMAPIProperties::Get_Count); ++i) {
        const auto property = OleCall(properties, &ICvMAPIProperties::Get_Item, i);
        const TCvMAPIPropDef definition = OleCall(property, &ICvMAPIProperty::Get_PropDef);
        texts.push_back(Concat(definition.Name, "=", OleCall(property, &ICvMAPIProperty::Get_AsString)));
    }
    // The message may have more properties than these, so only their presence is checked.
    EXPECT_THAT(texts, testing::IsSupersetOf({"PR_SUBJECT=First", "PR_DISPLAY_TO=bob@example.org", "MaildirFlags=S"}));

    TCvMAPIMemoryStream copy;
    std::uint64_t read = 0, written = 0;
    // The limit of 100 is larger than the value, so the copy ends with the data, after the five
    // bytes of "First".
    OleCheck(OleCall(message, &ICvMAPIProp::OpenProperty, PR_SUBJECT.Tag)->CopyTo(copy, 100, read, written));
    EXPECT_EQ(copy.Bytes(), "First");
    EXPECT_EQ(written, 5U);
}

TEST_P(SessionRules, ReadsABodyAndAnAttachmentThroughStreams) {
    Mail.Maildir.Write("cur/4.d:2,S", cRichMessage);
    Session.Logon();
    TCvMAPIObjectType type = otUnknown;
    // The entry ID consists of the profile, the folder and the file's unique name. The ":2,S" of
    // the file's name is not part of it, so a change of flags does not change the ID.
    const auto message = Query<ICvMAPIMessage>(*Session.OpenEntry(TBlob{"Work/./4.d"}, type, alReadOnly, false));
    EXPECT_EQ(ReadAll(*OleCall(message, &ICvMAPIProp::OpenProperty, PR_BODY.Tag)), "Grüße");

    const auto attachments = OleCall(message, &ICvMAPIMessage::GetAttachmentTable);
    EXPECT_THAT(ColumnOf(attachments, 1), ElementsAre("report.pdf"));
    const auto data =
        OleCall(OleCall(message, &ICvMAPIMessage::OpenAttach, 0), &ICvMAPIProp::OpenProperty, PR_ATTACH_DATA_BIN.Tag);
    const std::string path = Mail.Maildir.Path("report.pdf");
    {
        // The inner block closes the file before it is read back. Otherwise some of the data might
        // not have been written out yet.
        TCvMAPIFileStream file(path, fmCreate);
        std::uint64_t read = 0, written = 0;
        OleCheck(data->CopyTo(file, 1 << 20, read, written));
        // "%PDF-1.4" and a line break are nine bytes. They are fewer than the limit of 1 << 20, so
        // the whole attachment is copied in one call.
        EXPECT_EQ(written, 9U);
    }
    EXPECT_EQ(ReadFile(path), "%PDF-1.4\n");
}

TEST_P(SessionRules, SavesMessagesThatAFreshSessionFindsAndDeletesThem) {
    Session.Logon();
    const auto message = Session.CreateMessage(ftSentItems, false);
    OleCheck(message->SetPropValue(PR_SUBJECT, "Grüße"));
    OleCheck(message->SetPropValue(PR_BODY, "Line one\nLine two\n"));
    OleCheck(message->SetPropValue(PR_DISPLAY_TO, "Bob <bob@example.org>"));
    // The size follows from the message, so it cannot be set.
    EXPECT_EQ(CodeOf([&] { OleCheck(message->SetPropValue(PR_MESSAGE_SIZE, 5)); }), MAPI_E_NO_SUPPORT);
    // A new message has no ID until it is saved, which is why the ID is read after SaveChanges.
    EXPECT_EQ(CodeOf([&] { OleCall(message, &ICvMAPIProp::Get_EntryID); }), MAPI_E_NOT_FOUND);
    OleCheck(message->SaveChanges());
    const TCvMAPIEntryID id = OleCall(message, &ICvMAPIProp::Get_EntryID);

    const auto files = [&](const char* folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Mail.Maildir.Path(folder)))
            names.push_back(entry.path().filename());
        return names;
    };
    // What follows the folder in the ID is the unique name, the part that the file in cur/ must
    // begin with.
    const std::string unique(Cut(id.Blob()->Bytes, "/.Sent/").After);
    // The new message is stored without flags, so its name ends in ":2,". The other file came with
    // the fixture.
    EXPECT_THAT(files(".Sent/cur"), testing::UnorderedElementsAre("3.c:2,S", unique + ":2,"));
    // Nothing may be left behind in tmp/ once the message has been saved.
    EXPECT_THAT(files(".Sent/tmp"), testing::IsEmpty());

    // Another session has none of the first one's objects, so what it finds must come from the
    // disk.
    TCvMAPISession fresh;
    fresh.Logon();
    TCvMAPIObjectType type = otUnknown;
    const auto found = Query<ICvMAPIMessage>(*fresh.OpenEntry(id, type, alReadOnly, false));
    EXPECT_EQ(ReadAll(*OleCall(found, &ICvMAPIProp::OpenProperty, PR_SUBJECT.Tag)), "Grüße");
    EXPECT_EQ(ReadAll(*OleCall(found, &ICvMAPIProp::OpenProperty, PR_BODY.Tag)), "Line one\nLine two\n");
    EXPECT_EQ(CodeOf([&] { OleCheck(found->SetPropValue(PR_SUBJECT, "No")); }), MAPI_E_NO_ACCESS);

    const auto changing = Query<ICvMAPIMessage>(*fresh.OpenEntry(id, type, alReadWrite, false));
    OleCheck(changing->SetPropValue(PR_SUBJECT, "Changed"));
    // Marking the message as read adds "S" to the file's name. The ID leaves the flags out, so it
    // must still match after the save.
    OleCheck(changing->SetPropValue(PR_READ, true));
    OleCheck(changing->SaveChanges());
    EXPECT_TRUE(fresh.CompareEntryIDs(OleCall(changing, &ICvMAPIProp::Get_EntryID), id));
    EXPECT_THAT(files(".Sent/cur"), testing::UnorderedElementsAre("3.c:2,S", unique + ":2,S"));
    EXPECT_EQ(ReadAll(*OleCall(changing, &ICvMAPIProp::OpenProperty, PR_SUBJECT.Tag)), "Changed");

    const auto sent =
        OleCall(fresh.OpenDefaultMsgStore(alReadWrite, false), &ICvMAPIMsgStore::OpenDefaultFolder, ftSentItems);
    OleCheck(sent->DeleteMessage(id));
    EXPECT_THAT(files(".Sent/cur"), testing::ElementsAre("3.c:2,S"));
    // The second deletion finds nothing and must say so, not pass as a success.
    EXPECT_EQ(CodeOf([&] { OleCheck(sent->DeleteMessage(id)); }), MAPI_E_NOT_FOUND);
}

/// The names of a folder's files.
std::vector<std::string> FilesIn(const std::string& folder) {
    // The order in which a directory is listed is unspecified. Sorting makes an exact comparison
    // possible.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
}

TEST_P(SessionRules, FollowsAMessageThatAnotherProgramRenamesAndKeepsItsFlags) {
    // Renames in a separate process, so the session gets no hint of it. A fatal assertion needs a
    // function that returns void, and it leaves only this lambda, not the test.
    const auto otherProgram = [&](const char* from, const char* to) {
        ASSERT_EQ(RunProcess({"mv", Mail.Maildir.Path(from), Mail.Maildir.Path(to)}).ExitCode, 0) << to;
    };
    // This file has the same unique name as the message that is edited below. A save that used
    // tmp/2.b as its scratch file would destroy it.
    Mail.Maildir.Write("tmp/2.b", "A draft of another program");
    Session.Logon();
    const auto inbox =
        OleCall(Session.OpenDefaultMsgStore(alReadWrite, false), &ICvMAPIMsgStore::OpenDefaultFolder, ftInbox);
    EXPECT_EQ(OleCall(OleCall(inbox, &ICvMAPIFolder::GetContentsTable), &ICvMAPITable::Get_RowCount), 2);
    TCvMAPIObjectType type = otUnknown;
    const TCvMAPIEntryID id = TBlob{"Work/./2.b"};
    const auto message = Query<ICvMAPIMessage>(*Session.OpenEntry(id, type, alReadWrite, false));

    // Delivered, then flagged and answered elsewhere: new/ to cur/ with flags, and Seen later.
    otherProgram("new/2.b", "cur/2.b:2,FR");
    // The message was opened while it was in new/. It must be found again by its unique name,
    // since its old path no longer exists.
    EXPECT_EQ(OleCall(OleCall(message, &ICvMAPIMessage::GetAttachmentTable), &ICvMAPITable::Get_RowCount), 0);
    OleCheck(message->SetPropValue(PR_SUBJECT, "Edited"));
    OleCheck(message->SaveChanges());
    // The save replaces the content under the current name and so keeps F and R, which this
    // session did not set.
    EXPECT_THAT(FilesIn(Mail.Maildir.Path("cur")), ElementsAre("1.a:2,S", "2.b:2,FR"));
    // S is added between two saves of the same object. Writing back the flags known from the first
    // save would lose it.
    otherProgram("cur/2.b:2,FR", "cur/2.b:2,FRS");
    OleCheck(message->SetPropValue(PR_SUBJECT, "Edited again"));
    OleCheck(message->SaveChanges());
    EXPECT_THAT(FilesIn(Mail.Maildir.Path("cur")), ElementsAre("1.a:2,S", "2.b:2,FRS"));
    EXPECT_THAT(ReadFile(Mail.Maildir.Path("cur/2.b:2,FRS")), HasSubstr("Subject: Edited again"));
    OleCheck(message->SetPropValue(PR_READ, false));
    OleCheck(message->SaveChanges());
    // Marking the message as unread takes away S alone. F and R stay.
    EXPECT_THAT(FilesIn(Mail.Maildir.Path("cur")), ElementsAre("1.a:2,S", "2.b:2,FR"));
    // What the other program left in tmp/ is its own.
    EXPECT_THAT(FilesIn(Mail.Maildir.Path("tmp")), ElementsAre("2.b"));
    EXPECT_EQ(ReadFile(Mail.Maildir.Path("tmp/2.b")), "A draft of another program");

    otherProgram("cur/2.b:2,FR", "cur/2.b:2,FRT");
    // The ID was fixed before all these renames, and it still finds the file under its latest
    // name.
    OleCheck(inbox->DeleteMessage(id));
    EXPECT_THAT(FilesIn(Mail.Maildir.Path("cur")), ElementsAre("1.a:2,S"));
    EXPECT_EQ(CodeOf([&] { OleCheck(inbox->DeleteMessage(id)); }), MAPI_E_NOT_FOUND);
    // The open message must not bring its deleted file back to life, so saving it fails.
    EXPECT_EQ(CodeOf([&] { OleCheck(message->SaveChanges()); }), MAPI_E_NOT_FOUND);
}

TEST_P(SessionRules, WritesAndReadsOneMessageInOneFile) {
    const std::string path = Mail.Maildir.Path("note.eml");
    TComPtr<ICvMAPIMessage> message;
    // There has been no logon. Message files need none, and the path is outside the mail folders.
    ASSERT_EQ(Session.CreateMsgFile(path, "IPM.Note", message), S_OK);
    OleCheck(message->SetPropValue(PR_SUBJECT, "Saved"));
    OleCheck(message->SetPropValue(PR_BODY, "Text\n"));
    OleCheck(message->SaveChanges());
    EXPECT_THAT(ReadFile(path), AllOf(HasSubstr("Subject: Saved"), HasSubstr("\nText\n")));

    ASSERT_EQ(Session.OpenMsgFile(path, message), S_OK);
    EXPECT_EQ(ReadAll(*OleCall(message, &ICvMAPIProp::OpenProperty, PR_BODY.Tag)), "Text\n");
    // OpenMsgFile opens for reading, so a change is refused, although the file was written through
    // this same session a moment ago.
    EXPECT_EQ(CodeOf([&] { OleCheck(message->SetPropValue(PR_SUBJECT, "No")); }), MAPI_E_NO_ACCESS);
    EXPECT_EQ(Session.OpenMsgFile(Mail.Maildir.Path("none.eml"), message), E_UNEXPECTED);
    // The variable held a message before the failed call. It must be empty afterwards, so that no
    // one goes on with the old one.
    EXPECT_FALSE(message);
}

TEST_P(SessionRules, FillsListsAndRegistersProperties) {
    // RegisterProp is not supported without this setting.
    Session.GetLogonInfo().SetUseExtendedMAPI(true);
    Session.Logon();
    const TCvMAPIPropDefID tag = Session.RegisterProp("Mood", 5, PT_UNICODE, true, cTestPropSet);
    // The upper half, 0x8100, is the number that the session gave to the name, and the lower half,
    // 0x001F, is the type. Registering the same name again must return the same tag.
    EXPECT_EQ(tag, 0x8100001FU);
    EXPECT_EQ(Session.RegisterProp("Mood", 5, PT_UNICODE, true, cTestPropSet), tag);
    // With the named flag off, the given number is used directly: 0x6001 in the upper half and 3,
    // for PT_LONG, in the lower give 0x60010003.
    EXPECT_EQ(Session.RegisterProp("Plain", 0x6001, PT_LONG, false, {}), 0x60010003U);

    const auto props = Session.CreatePropList();
    OleCheck(props->Add(PR_SUBJECT));
    OleCheck(props->Add(PR_READ));
    EXPECT_EQ(OleCall(props, &ICvMAPIPropList::Get_Item, 1).Tag, PR_READ.Tag);
    TCvMAPIObjectType type = otUnknown;
    const auto message = Query<ICvMAPIProp>(*Session.OpenEntry(TBlob{"Work/./1.a"}, type, alReadOnly, false));
    OleCheck(message->GetPropValues(props.Get()));
    // Only the two properties in the list are loaded, in contrast to a call with null.
    EXPECT_EQ(OleCall(OleCall(message, &ICvMAPIProp::Get_Properties), &ICvMAPIProperties::Get_Count), 2);

    const auto ids = Session.CreateEntryIDList();
    OleCheck(ids->Add(TBlob{"Work/./1.a"}));
    EXPECT_EQ(OleCall(ids, &ICvMAPIEntryIDList::Get_Item, 0), TCvMAPIEntryID(TBlob{"Work/./1.a"}));
    const auto values = Session.CreatePropValueList();
    OleCheck(values->Add(PR_SUBJECT, "Hi"));
    const auto value = OleCall(values, &ICvMAPIPropValueList::Get_Item, 0);
    EXPECT_EQ(OleCall(value, &ICvMAPIProperty::Get_AsString), "Hi");
    const auto named = Session.CreateValueList();
    OleCheck(named->Add("Colour", "blue"));
    EXPECT_EQ(OleCall(OleCall(named, &ICvMAPIValueList::Get_Item, 0), &ICvMAPIValue::Get_Name), "Colour");
    // Lists count from 0, so index 1 is already past the end of a list with one entry.
    EXPECT_EQ(CodeOf([&] { OleCall(values, &ICvMAPIPropValueList::Get_Item, 1); }), DISP_E_BADINDEX);
}

TEST_P(SessionRules, AFailedLogonSaysWhy) {
    // An exception of any type in the handler stops the logon. Its text is kept, but its code is
    // the general E_UNEXPECTED.
    Session.OnBeforeLogon = [](TObject&) { throw std::runtime_error("Not now"); };
    EXPECT_EQ(ErrorOf([&] { Session.Logon(); }), "EOleException: Not now");
    EXPECT_EQ(CodeOf([&] { Session.Logon(); }), E_UNEXPECTED);
    Session.OnBeforeLogon = nullptr;

    // Without this, an empty profile name could be filled in from the default profile. With it,
    // the empty name is an error, as the first case expects.
    Session.GetLogonInfo().SetProfileRequired(true);
    for (const auto& [profile, reason] :
         {std::pair("", "no profile"), {"Nobody", "does not exist"}, {"Broken", "not a Maildir"}}) {
        Session.GetLogonInfo().SetProfileName(profile);
        // Each case logs on twice, once for the text and once for the code. The failed attempt
        // must leave the session inactive and able to try again.
        EXPECT_THAT(ErrorOf([&] { Session.Logon(); }), HasSubstr(reason));
        EXPECT_EQ(CodeOf([&] { Session.Logon(); }), MAPI_E_LOGON_FAILED);
        EXPECT_FALSE(Session.GetActive());
    }
}

TEST_P(SessionRules, EachLogonSettingActsOrSaysWhy) {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        unsetenv(variable);
    // The digest of "secret".
    WriteSettings("mapi.ini",
                  Concat(Client("Maildir", Remote), "[Profile Locked]\nDefault=1\nMaildir=", Mail.Maildir.Path(),
                         "\nPasytmnjHNH081=6UQ26E404P9JG4U26AT45896XL950581VHG4BZXJ8545DZQ1O88AH56MH874W24D\n",
                         "[Profile Open]\nMaildir=", Mail.Maildir.Path(), "\n"));
    TCvMAPILogonInfo& info = Session.GetLogonInfo();
    // A missing password and one with a different capital letter are both refused, so the
    // comparison is case-sensitive.
    for (const char* wrong : {"", "Secret"}) {
        info.SetPassword(wrong);
        EXPECT_EQ(CodeOf([&] { Session.Logon(); }), MAPI_E_LOGON_FAILED);
        EXPECT_THAT(ErrorOf([&] { Session.Logon(); }), HasSubstr("The password for the profile \"Locked\" is wrong!"));
    }
    info.SetPassword("secret");
    Session.Logon();
    Session.Logoff();
    info.SetProfileName("Open");  // a profile without a password takes any
    Session.Logon();
    Session.Logoff();

    // Each switch is tested alone and turned off again. No display is available, so the error
    // about the missing form proves that a dialog was really attempted. The profile must be
    // "Locked" here, since "Open" would not ask for a password.
    for (const auto show : {&TCvMAPILogonInfo::SetShowLogonDialog, &TCvMAPILogonInfo::SetShowPasswordDialog}) {
        info.SetProfileName("Locked");
        (info.*show)(true);
        EXPECT_THAT(ErrorOf([&] { Session.Logon(); }), HasSubstr("A form cannot be made without a display!"));
        EXPECT_FALSE(Session.GetActive());
        (info.*show)(false);
    }
    // Only a profile with a password asks for it.
    info.SetProfileName("Open");
    info.SetShowPasswordDialog(true);
    Session.Logon();
    Session.Logoff();
    info.SetShowPasswordDialog(false);

    // NoMail holds from the moment that it is set, also for send/receive groups that were handed out before.
    Session.Logon();
    std::unique_ptr<TCvOutlookSyncObjects> groups;
    // Send/receive groups come from the Outlook object, which a session in another process does
    // not supply.
    if (!Remote)
        groups = std::make_unique<TCvOutlookSyncObjects>(*Query<ICvMAPISession>(Session));
    // Set on the running session, without a new logon, and it has to act at once.
    info.SetNoMail(true);
    EXPECT_TRUE(info.GetNoMail());
    Mail.Maildir.Write("new/4.d", "Subject: Fourth\n\n");
    Session.FlushQueues({ffDownload});
    const auto inbox =
        OleCall(Session.OpenDefaultMsgStore(alReadOnly, false), &ICvMAPIMsgStore::OpenDefaultFolder, ftInbox);
    // The message in new/ is on the disk, and the flush asked for a download, but the inbox still
    // counts two.
    EXPECT_EQ(OleCall(OleCall(inbox, &ICvMAPIFolder::GetContentsTable), &ICvMAPITable::Get_RowCount), 2);
    if (!Remote) {
        EXPECT_THAT(ErrorOf([&] { CvGetOutlookApp(*Query<ICvMAPISession>(Session)); }), HasSubstr("set to NoMail"));
        EXPECT_THAT(ErrorOf([&] { groups->FlushQueues(true); }), HasSubstr("set to NoMail"));
    }
}

TEST_P(SessionRules, ChoosesItsClient) {
    const std::string wanted = Client("Wanted", Remote), other = Client("Other", !Remote);
    // In every case the client that should win is the one whose setting matches Remote, so the
    // process tells which was taken. Without a name Microsoft Outlook wins, wherever it is listed,
    // and otherwise the first section does. An exact name beats both. In the last case "other"
    // differs from "Other" in its first letter: the name is accepted and kept, but the session is
    // Outlook's.
    const std::pair<std::string, const char*> cases[] = {
        {wanted + other, ""},
        {other + Client("Microsoft Outlook", Remote), ""},
        {other + Client("Microsoft Outlook", Remote), "Microsoft Outlook"},
        {Client("Microsoft Outlook", !Remote) + wanted, "Wanted"},
        {other + Client("Microsoft Outlook", Remote), "other"},
    };
    for (const auto& [clients, name] : cases) {
        Mail.Install(clients);
        Session.SetMAPIClient(name);
        EXPECT_EQ(ProcessOf(Session) != getpid(), Remote) << clients << name;
        EXPECT_EQ(Session.GetMAPIClient(), name);
    }
}

TEST_P(SessionRules, RefusesAClientThatItCannotUse) {
    // The name is accepted in spite of its spelling, and choosing this client switches on extended
    // MAPI. It is the logon that then finds no information under the name as given.
    Session.SetMAPIClient("exchangemapi");
    EXPECT_TRUE(Session.GetLogonInfo().GetUseExtendedMAPI());
    EXPECT_EQ(ErrorOf([&] { Session.Logon(); }), "Exception: No MAPI info found for exchangemapi!");
    EXPECT_THAT(ErrorOf([&] { Session.SetMAPIClient("Pigeon"); }),
                HasSubstr("TProbe.SetMAPIClient failed. \"Pigeon\" is not installed on this system!"));
    // A refused name does not leave the previous one in place. The choice falls back to none.
    EXPECT_EQ(Session.GetMAPIClient(), "");

    Session.SetMAPIClient("Maildir");
    // Makes the inner session without logging on. The refusal below must be the same when such a
    // session already exists.
    Query<ICvMAPISession>(Session);
    EXPECT_THAT(ErrorOf([&] { Session.SetMAPIClient("Pigeon"); }), HasSubstr("is not installed"));
    EXPECT_EQ(Session.GetMAPIClient(), "");

    Session.SetMAPIClient("");
    // Clearing the client also takes back the setting that choosing it had switched on.
    EXPECT_FALSE(Session.GetLogonInfo().GetUseExtendedMAPI());
    Session.Logon();
    // Changing the client would replace the inner session, so it is refused while that session is
    // logged on, even for a valid name.
    EXPECT_THAT(ErrorOf([&] { Session.SetMAPIClient("Maildir"); }), HasSubstr("already active. Please logoff first!"));

    // Removes all clients, so a new component has nothing to choose from.
    Mail.Install("");
    EXPECT_EQ(ErrorOf([] { TCvMAPISession().Logon(); }),
              "Exception: No valid MAPI client specified and no compatible MAPI client has been found!");
}

TEST_P(SessionRules, DropsASessionOfAnotherVersion) {
    // The component asks for one kind and gets the other. It must notice that from the version, as
    // both kinds work otherwise.
    Session.WrongKind = true;
    EXPECT_EQ(CodeOf([&] { Session.Logon(); }), MAPI_E_VERSION);
    EXPECT_THAT(ErrorOf([&] { Session.Logon(); }),
                AllOf(HasSubstr("TProbe.GetIntSession failed!\r\n\r\nThe requested"),
                      HasSubstr(Remote ? "(8.2.3.21 32-bit) does not match the returned version (8.2.3.21 64-bit)!"
                                       : "(8.2.3.21 64-bit) does not match the returned version (8.2.3.21 32-bit)!")));
    // The rejected session must not be kept. If it were, the logon below would still use it after
    // the cause is gone.
    EXPECT_FALSE(Session.HasIntSession());
    Session.WrongKind = false;
    Session.Logon();
}

TEST_P(SessionRules, MirrorsEachSettingAndOnlyThatOne) {
    using T = TCvMAPILogonInfo;
    using I = ICvMAPILogonInfo;
    // For each setting: how to set and read it on the component, and how to read it from the live
    // session.
    const struct {
        void (T::*Set)(bool);
        bool (T::*Get)() const;
        HRESULT (I::*GetLive)(bool&);
        // True for a setting that is fixed when a session is made. Changing it drops the inner
        // session, and the next use builds a new one.
        bool Reshapes = false;
    } flags[] = {
        {&T::SetShared, &T::GetShared, &I::Get_Shared},
        {&T::SetProfileRequired, &T::GetProfileRequired, &I::Get_ProfileRequired},
        {&T::SetForceDownload, &T::GetForceDownload, &I::Get_ForceDownload},
        {&T::SetShowLogonDialog, &T::GetShowLogonDialog, &I::Get_ShowLogonDialog},
        {&T::SetNewSession, &T::GetNewSession, &I::Get_NewSession},
        {&T::SetNoMail, &T::GetNoMail, &I::Get_NoMail},
        {&T::SetShowPasswordDialog, &T::GetShowPasswordDialog, &I::Get_ShowPasswordDialog},
        {&T::SetShowServiceDialog, &T::GetShowServiceDialog, &I::Get_ShowServiceDialog},
        {&T::SetShortTimeOut, &T::GetShortTimeOut, &I::Get_ShortTimeOut},
        {&T::SetUseExtendedMAPI, &T::GetUseExtendedMAPI, &I::Get_UseExtendedMAPI, true},
        {&T::SetNTService, &T::GetNTService, &I::Get_NTService, true},
        {&T::SetMultiThreadedNotifications, &T::GetMultiThreadedNotifications, &I::Get_MultiThreadedNotifications,
         true},
    };
    T& info = Session.GetLogonInfo();
    info.SetProfileName("Work");
    info.SetPassword("secret");
    // ShowLogonDialog and ShowPasswordDialog stay on from their round onwards, and would open a
    // dialog at every later logon.
    Session.AskNobody = true;
    // Each flag stays set, so every new session must also be given all those before it.
    for (const auto& flag : flags) {
        SCOPED_TRACE(&flag - flags);
        Session.Logon();
        // Holds on to the current inner session, so that its state can still be asked after the
        // component has let go of it.
        const auto before = Query<ICvMAPISession>(Session);
        (info.*flag.Set)(false);
        // The setting was false already. Assigning the same value must not drop the session, not
        // even for a setting that reshapes it.
        EXPECT_TRUE(Session.GetActive());
        (info.*flag.Set)(true);
        EXPECT_EQ(Session.HasIntSession(), !flag.Reshapes);
        // A session that is dropped must also have been logged off, not just forgotten.
        EXPECT_EQ(OleCall(before, &ICvMAPISession::Get_Active), !flag.Reshapes);

        const auto live = Session.LiveLogonInfo();
        T copy;
        copy.Assign(info);
        for (const auto& other : flags) {
            // Both pointers lead into the same array, so the comparison means "set in this round
            // or before". In the third round, Shared, ProfileRequired and ForceDownload must be
            // true and the other nine false. A setter that is wired to the wrong setting shows up
            // here.
            EXPECT_EQ(OleCall(live, other.GetLive), &other <= &flag);
            EXPECT_EQ((copy.*other.Get)(), &other <= &flag);
        }
        // The password is checked in the live session, because each new one must be given it
        // again.
        EXPECT_EQ(OleCall(live, &I::Get_Password), "secret");
    }
    OleCheck(Session.LiveLogonInfo()->Set_ProfileName("Changed there"));
    // Mirroring works in both directions: a value changed in the live session is what the
    // component then reads.
    EXPECT_EQ(info.GetProfileName(), "Changed there");
}

TEST_P(SessionRules, ChangingTheClientBuildsANewSessionWithTheSameSettings) {
    const auto first = Query<ICvMAPISession>(Session);
    // Set while the first session exists, so that one gets the value directly. The second is made
    // later and must be given it at its creation.
    Session.GetLogoffInfo().SetShared(true);
    Session.SetMAPIClient("Maildir");
    const auto second = Query<ICvMAPISession>(Session);
    EXPECT_NE(first, second);
    for (const auto& session : {first, second}) {
        const auto live = OleCall(session, &ICvMAPISession::Get_LogoffInfo);
        EXPECT_TRUE(OleCall(live, &ICvMAPILogoffInfo::Get_Shared));
        // The other logoff setting was not touched, and must not have changed along with Shared.
        EXPECT_FALSE(OleCall(live, &ICvMAPILogoffInfo::Get_ShowLogoffDialog));
    }
}

TEST_P(SessionRules, DestructionLogsOff) {
    auto component = std::make_unique<TCvMAPISession>();
    // The component still logs off in its destructor, but must not raise the event then. A handler
    // could refer to an owner that is being destroyed as well.
    component->OnBeforeLogoff = [](TObject&) { ADD_FAILURE(); };
    component->Logon();
    // This reference keeps the inner session alive beyond the component, so its state can be asked
    // after the reset.
    const auto session = Query<ICvMAPISession>(*component);
    component.reset();
    EXPECT_FALSE(OleCall(session, &ICvMAPISession::Get_Active));
}

TEST_P(SessionRules, EachThreadHasItsSingleton) {
    // On this thread the singleton is the same session that the component uses.
    EXPECT_EQ(CvGetSingletonMAPISession(), Query<ICvMAPISession>(Session));
    TComPtr<ICvMAPISession> first, second;
    std::thread([&] {
        first = CvGetSingletonMAPISession();
        second = CvGetSingletonMAPISession();
    }).join();
    EXPECT_EQ(first, second);
    EXPECT_NE(first, CvGetSingletonMAPISession());
    // The session stays usable on this thread after the one that made it has ended.
    EXPECT_EQ(OleCall(first, &ICvMAPISession::GetDefaultProfile), "Work");
}

TEST_P(SessionRules, ThePasswordIsReadButNeverStored) {
    TCvMAPISession session;
    session.SetMAPIClient("Maildir");
    session.Logon();
    // The streaming accepts a password in the text, and writes all the rest back without it. The
    // client and the version are left out too, whereas settings that still have their default,
    // such as NTService, are written.
    ReadComponentText("object Mail: TCvMAPISession\n  LogonInfo.Password = 'secret'\n  LogoffInfo.Shared = True\nend\n",
                      session);
    EXPECT_EQ(session.GetLogonInfo().GetPassword(), "secret");
    EXPECT_THAT(WriteComponentText(session),
                AllOf(HasSubstr("LogonInfo.NTService = false"), HasSubstr("LogonInfo.ProfileName = ''"),
                      HasSubstr("LogoffInfo.Shared = true"), Not(HasSubstr("secret")), Not(HasSubstr(".Password")),
                      Not(HasSubstr("MAPIClient")), Not(HasSubstr("Version"))));
}

TEST_P(SessionRules, SuppliesAFolderDialogThatKeepsItsSettings) {
    TCvMAPIFolderDialog component;
    component.SetMAPISession(&Session);
    // A session that is assigned but not logged on raises. Only with a logon does Execute come to
    // an answer, which here is false and leaves the folder ID empty.
    EXPECT_EQ(CodeOf([&] { component.Execute(); }), MAPI_E_NOT_INITIALIZED);
    Session.Logon();
    EXPECT_FALSE(component.Execute());
    EXPECT_TRUE(component.GetFolderID().IsEmpty());

    const auto dialog = OleCall(Query<ICvMAPISession>(Session), &ICvMAPISession::CreateFolderDialog);
    // One value of each kind that the setting may hold, from empty and null to a date. The last is
    // 1 MiB of zero bytes, which would come back short if it were cut at a zero or at the size of
    // a single transfer to the server.
    const OleVariant values[] = {{},  Variant::Null(),     true,   -5,
                                 1.5, TDateTime{45000.25}, "text", TBlob{std::string(1 << 20, '\0')}};
    for (const OleVariant& value : values) {
        OleCheck(dialog->Set_InitialFolder(value));
        EXPECT_TRUE(OleCall(dialog, &ICvMAPIFolderDialog::Get_InitialFolder) == value) << &value - values;
    }
}

struct OutOfProcess : testing::Test {
    TMailFixture Mail{Client("Maildir", true)};
};

TEST_F(OutOfProcess, CallsRaiseOnceTheServerHasDied) {
    std::vector<std::string> reported;
    Application().OnException = [&](const std::exception& error) { reported.emplace_back(error.what()); };
    // The server dies while the client waits for it, or between two calls.
    for (const bool whileWaiting : {true, false}) {
        TCvMAPISession session;
        // Asking for the process makes the server, so it is running before the logon begins.
        const int server = ProcessOf(session);
        const auto killServer = [server] { kill(server, SIGKILL); };
        // Both branches are made void, because the types of the two expressions differ. In the
        // first round the kill happens inside the event, while the client waits for Logon to
        // return. In the second it comes before the call.
        whileWaiting ? void(session.OnBeforeLogon = [&](TObject&) { killServer(); }) : killServer();
        EXPECT_EQ(CodeOf([&] { session.Logon(); }), RPC_E_DISCONNECTED) << whileWaiting;
        // Later calls must fail in the same way, and must not start a new server unnoticed.
        EXPECT_EQ(CodeOf([&] { session.GetActive(); }), RPC_E_DISCONNECTED);
        EXPECT_TRUE(Eventually([&] { return HasEnded(server); }));
    }
    // One report for each of the two sessions, although two calls failed on each.
    EXPECT_THAT(reported, ElementsAre(HasSubstr("other process is lost"), HasSubstr("other process is lost")));
    // The loss concerns one session only. A new component gets a server of its own.
    TCvMAPISession another;
    another.Logon();
    EXPECT_TRUE(another.GetActive());
    Application().OnException = nullptr;
}

/// Watches its server at a short interval.
struct TImpatientSession : TCvMAPISession {
    HRESULT GetProcessID(ICvMAPISession&, int& checkInterval, std::uint32_t& processID) override {
        checkInterval = 50;
        processID = static_cast<std::uint32_t>(getpid());
        return S_OK;
    }
};

TEST_F(OutOfProcess, ACallGivesUpOnAServerThatIsStopped) {
    TImpatientSession session;
    session.Logon();
    const int server = ProcessOf(session);
    // A stopped process does not answer, but it still exists and its connections stay open. The
    // client cannot notice this from a closed connection, and has to give up by itself.
    ASSERT_EQ(kill(server, SIGSTOP), 0);
    // Should the client wait for ever, the server goes on after a while, and the call succeeds: the test fails.
    std::atomic<bool> done = false;
    std::thread resume([&] {
        (void)Eventually([&] { return done.load(); }, 10'000);
        kill(server, SIGCONT);
    });
    EXPECT_EQ(CodeOf([&] { session.GetActive(); }), RPC_E_DISCONNECTED);
    EXPECT_EQ(CodeOf([&] { session.GetActive(); }), RPC_E_DISCONNECTED);
    // Lets the helper thread go on at once. Without it the join would last for the whole time
    // limit.
    done = true;
    resume.join();
    // By now the server has been woken, so it can act on the lost client and end.
    EXPECT_TRUE(Eventually([&] { return HasEnded(server); }));
}

TEST_F(OutOfProcess, TheServerEndsWithItsSession) {
    // Taken before the session exists, so that the count at the end shows whatever a session
    // leaves open.
    const size_t descriptors = CountOpenDescriptors();
    auto session = std::make_unique<TCvMAPISession>();
    const int server = ProcessOf(*session);
    session.reset();
    // Signal 0 delivers nothing and only asks whether the process exists. A zombie would still
    // count as existing, so the component must have waited for the server's end and collected it
    // by the time that reset returns.
    EXPECT_NE(kill(server, 0), 0);
    EXPECT_EQ(CountOpenDescriptors(), descriptors);
}

TEST_F(OutOfProcess, TheServerEndsWithAClientThatIsKilled) {
    const auto client = [&] {
        TCvMAPISession session;
        // The client runs in a child process, whose memory is lost with it. The file carries the
        // server's number over to the test.
        Mail.Maildir.Write("server", std::to_string(ProcessOf(session)));
        // No destructor runs after this signal, so nobody tells the server to stop. It has to
        // notice the loss of its client on its own.
        raise(SIGKILL);
    };
    EXPECT_EXIT(client(), testing::KilledBySignal(SIGKILL), "");
    const int server = StrToInt(ReadFile(Mail.Maildir.Path("server")));
    // The server ends some time after its client, not together with it, so the check is repeated
    // for a while.
    EXPECT_TRUE(Eventually([&] { return HasEnded(server); }));
}

}  // namespace
}  // namespace corvane::test
