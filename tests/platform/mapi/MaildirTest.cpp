#include <map>

#include "platform/mapi/Clients.h"
#include "platform/mapi/Session.h"
#include "platform/mapi/internal/MessageHeader.h"
#include "platform/rtl/Text.h"
#include "tests/platform/mapi/MailFixture.h"

namespace corvane::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::Pair;
namespace fs = std::filesystem;

std::map<std::string, std::string> PropertiesOf(IUnknown& entry) {
    const auto properties = OleCall(Query<ICvMAPIProp>(entry), &ICvMAPIProp::Get_Properties);
    std::map<std::string, std::string> texts;
    for (int i = 0; i < OleCall(properties, &ICvMAPIProperties::Get_Count); ++i) {
        const auto property = OleCall(properties, &ICvMAPIProperties::Get_Item, i);
        texts[OleCall(property, &ICvMAPIProperty::Get_Name)] = OleCall(property, &ICvMAPIProperty::Get_AsString);
    }
    return texts;
}

struct Maildir : testing::Test {
    Maildir() { ModuleContainsClientExceptionHandler = true; }

    TComPtr<ICvMAPIFolder> Folder(TCvMAPIFolderType type) {
        OleCheck(Session->Logon());
        const auto store = OleCall(Session, &TSession::OpenDefaultMsgStore, alReadOnly, false);
        return OleCall(store, &ICvMAPIMsgStore::OpenDefaultFolder, type);
    }
    TComPtr<ICvMAPITable> Contents(TCvMAPIFolderType type) {
        return OleCall(Folder(type), &ICvMAPIFolder::GetContentsTable);
    }
    TComPtr<ICvMAPIWrapper> Open(const TCvMAPIEntryID& id) {
        return OleCall(Session, &TSession::OpenEntry, id, Type, alBestAccess, false);
    }
    TComPtr<ICvMAPIWrapper> OpenRow(const TComPtr<ICvMAPITable>& table) {
        return Open(OleCall(table, &ICvMAPITable::Get_EntryID));
    }

    TMailFixture Mail;
    TComPtr<TSession> Session = MakeCom<TSession>();
    TCvMAPIObjectType Type = otUnknown;
};

TEST_F(Maildir, ListsStoresFoldersAndMessages) {
    Mail.AddFolder(".Sent.2023");
    Mail.AddFolder(".Lists.Cpp");
    const auto folders = OleCall(Folder(ftIPMRoot), &ICvMAPIFolder::GetHierarchyTable);
    EXPECT_THAT(ColumnOf(OleCall(Session, &TSession::GetMsgStoresTable), 0), ElementsAre("Work"));
    EXPECT_THAT(ColumnOf(folders, 0), ElementsAre("Inbox", "Lists.Cpp", "Sent"));
    EXPECT_THAT(ColumnOf(folders, 1), ElementsAre("2", "0", "1"));
    EXPECT_THAT(ColumnOf(folders, 2), ElementsAre("1", "0", "0"));

    const auto sent = Query<ICvMAPIFolder>(*OpenRow(folders));
    EXPECT_EQ(Type, otFolder);
    EXPECT_THAT(ColumnOf(OleCall(sent, &ICvMAPIFolder::GetHierarchyTable), 0), ElementsAre("2023"));
    EXPECT_THAT(ColumnOf(Contents(ftInbox), 0), ElementsAre("First", "Second"));
    EXPECT_THAT(ColumnOf(Contents(ftIPMRoot), 0), IsEmpty());
    EXPECT_EQ(CodeOf([&] { Folder(ftJunkFolder); }), MAPI_E_NOT_FOUND);
}

TEST_F(Maildir, AMessageKeepsItsIdWhenAnotherProgramMarksItRead) {
    const auto inbox = Contents(ftInbox);
    ColumnOf(inbox, 0);
    const auto message = OpenRow(inbox);
    EXPECT_EQ(Type, otMessage);
    EXPECT_THAT(PropertiesOf(*message),
                IsSupersetOf({Pair("PR_SENDER_NAME", "Bob"), Pair("PR_READ", "false"), Pair("PR_MESSAGE_SIZE", "51")}));
    EXPECT_FALSE(PropertiesOf(*message).contains("PR_SENDER_EMAIL_ADDRESS"));

    fs::rename(Mail.Maildir.Path("new/2.b"), Mail.Maildir.Path("cur/2.b:2,S"));
    OleCheck(Query<ICvMAPIProp>(*message)->GetPropValues(nullptr));
    EXPECT_THAT(PropertiesOf(*message),
                IsSupersetOf({Pair("PR_READ", "true"), Pair("PR_SENDER_EMAIL_ADDRESS", "bob@example.org")}));

    fs::remove(Mail.Maildir.Path("cur/2.b:2,S"));
    EXPECT_EQ(Query<ICvMAPIProp>(*message)->GetPropValues(nullptr), MAPI_E_NOT_FOUND);
    EXPECT_THAT(ColumnOf(Contents(ftInbox), 0), ElementsAre("First"));
}

TEST_F(Maildir, NoMessageEscapesAScanOrASaveWhileAnotherProgramKeepsRenamingIt) {
    // More messages than one read of a directory returns, so that a scan takes several reads.
    constexpr int cMany = 2000;
    for (int i = 0; i < cMany; ++i)
        Mail.Maildir.Write(Concat("cur/m", std::to_string(i), ":2,S"), "Subject: Many\n\n");
    const auto root = Folder(ftIPMRoot);
    // Another program flags and unflags them, as fast as it can, until it is killed.
    TProcess other({"python3", "-c", R"(
import os, sys
cur = sys.argv[1]
print('renaming', flush=True)
while True:
    for name in os.listdir(cur):
        if name.startswith('m'):
            try:
                os.rename(f'{cur}/{name}', f'{cur}/{name[:-1] if name.endswith("FS") else name[:-1] + "FS"}')
            except FileNotFoundError:
                pass
)",
                    Mail.Maildir.Path("cur")});
    ASSERT_TRUE(other.WaitForOutput("renaming"));
    for (int scan = 0; scan < 100; ++scan) {
        if (scan % 10 == 0) {
            const auto message = Query<ICvMAPIProp>(*Open(TBlob{Concat("Work/./m", std::to_string(scan))}));
            OleCheck(message->SetPropValue(PR_SUBJECT, "Edited"));
            OleCheck(message->SaveChanges());
        }
        OleCheck(Session->FlushQueues({ffDownload}));
        ASSERT_EQ(ColumnOf(OleCall(root, &ICvMAPIFolder::GetHierarchyTable), 1).at(0), std::to_string(cMany + 2))
            << "scan " << scan;
    }
    other.Signal(SIGKILL);
    other.Wait();
    // Each save removed the file that it replaced, under whatever name that had by then.
    EXPECT_EQ(std::ranges::distance(fs::directory_iterator(Mail.Maildir.Path("cur"))), cMany + 1);
}

TEST_F(Maildir, AnEditNeverLeavesTwoFilesThatAnotherProgramCouldRenameOneOverTheOther) {
    Mail.Maildir.Write("cur/x:2,S", "Subject: Toggled\n\n");
    Folder(ftInbox);
    // Another program flags and unflags the message, as fast as it can, until it is killed. A rename replaces the
    // file of the name that it gives.
    TProcess other({"python3", "-c", R"(
import os, sys
names = [sys.argv[1] + '/x:2,S', sys.argv[1] + '/x:2,FS']
print('renaming', flush=True)
while True:
    for old, new in (names, names[::-1]):
        try:
            os.rename(old, new)
        except FileNotFoundError:
            pass
)",
                    Mail.Maildir.Path("cur")});
    ASSERT_TRUE(other.WaitForOutput("renaming"));
    const auto message = Query<ICvMAPIProp>(*Open(TBlob{"Work/./x"}));
    for (int edit = 0; edit < 100; ++edit) {
        OleCheck(message->SetPropValue(PR_SUBJECT, Concat("Edit ", std::to_string(edit))));
        ASSERT_EQ(ErrorOf([&] { OleCheck(message->SaveChanges()); }), "") << "edit " << edit;
    }
    other.Signal(SIGKILL);
    other.Wait();
    std::vector<std::string> files;
    for (const auto& file : fs::directory_iterator(Mail.Maildir.Path("cur")))
        if (file.path().filename().native().starts_with("x:2,"))
            files.push_back(ReadFile(file.path()));
    EXPECT_THAT(files, ElementsAre(HasSubstr("Subject: Edit 99")));
}

TEST_F(Maildir, EntryIdsLeadOnlyToWhatAScanHasFound) {
    Mail.Maildir.Write("secret", "Subject: Secret\n\n");
    const auto inbox = Folder(ftInbox);
    for (const char* id :
         {"", "/", "Work/..", "Work/./../secret", "Work//secret", "Work/./", "Broken/.", "/etc/passwd"}) {
        EXPECT_EQ(CodeOf([&] { Open(TBlob{id}); }), MAPI_E_NOT_FOUND) << id;
        EXPECT_FALSE(OleCall(Session, &TSession::FindEntry, TBlob{id}, Type, alReadOnly, false)) << id;
    }
    EXPECT_EQ(CodeOf([&] { Open(7); }), MAPI_E_INVALID_ENTRYID);

    const TCvMAPIEntryID id = OleCall(inbox, &ICvMAPIFolder::Get_EntryID);
    EXPECT_EQ(CodeOf([&] { OleCall(Session, &TSession::OpenMsgStore, id, alReadOnly, false, false); }),
              MAPI_E_INVALID_ENTRYID);
    EXPECT_TRUE(OleCall(Session, &TSession::OpenRawEntry, id, ICvMAPIFolder::IID, 0, Type));
    EXPECT_EQ(CodeOf([&] { OleCall(Session, &TSession::OpenRawEntry, id, ICvMAPIMessage::IID, 0, Type); }),
              E_NOINTERFACE);
    EXPECT_TRUE(OleCall(Session, &TSession::OpenEntry, id, Type, alReadWrite, false));

    OleCheck(Session->Logoff());
    EXPECT_EQ(CodeOf([&] { OleCall(inbox, &ICvMAPIFolder::GetContentsTable); }), MAPI_E_NOT_INITIALIZED);
}

TEST_F(Maildir, FlushingFindsNewMailAndADamagedFolderSparesTheOthers) {
    Mail.AddFolder(".Drafts");
    fs::remove(Mail.Maildir.Path(".Drafts/new"));
    EXPECT_EQ(CodeOf([&] { Contents(ftDraft); }), MAPI_E_DISK_ERROR);

    // ".Drafts" comes before the inbox and ".Sent" in a scan, and each gets its new mail all the same.
    Mail.Maildir.Write("new/4.d", "Subject: Fourth\n\n");
    Mail.Maildir.Write(".Sent/new/5.e", "Subject: Fifth\n\n");
    EXPECT_THAT(ColumnOf(Contents(ftInbox), 0), ElementsAre("First", "Second"));
    EXPECT_THAT(ErrorOf([&] { OleCheck(Session->FlushQueues({ffDownload})); }),
                AllOf(HasSubstr("FlushQueues could not read every folder!"), HasSubstr(".Drafts/new")));
    EXPECT_THAT(ColumnOf(Contents(ftInbox), 0), ElementsAre("First", "Second", "Fourth"));
    EXPECT_THAT(ColumnOf(Contents(ftSentItems), 0), ElementsAre("Third", "Fifth"));

    Mail.AddFolder(".Drafts");
    OleCheck(Session->FlushQueues({ffDownload}));
    EXPECT_THAT(ColumnOf(Contents(ftDraft), 0), IsEmpty());
}

TEST_F(Maildir, ReadsBodiesAndAttachments) {
    Mail.Maildir.Write("cur/4.d:2,S", cRichMessage);
    OleCheck(Session->Logon());
    const auto message = Query<ICvMAPIMessage>(*Open(TBlob{"Work/./4.d"}));
    OleCheck(message->GetPropValues(nullptr));
    EXPECT_THAT(PropertiesOf(*message), IsSupersetOf({Pair("PR_BODY", "Grüße"), Pair("PR_HASATTACH", "true")}));
    EXPECT_EQ(ReadAll(*OleCall(message, &ICvMAPIProp::OpenProperty, PR_BODY.Tag)), "Grüße");
    EXPECT_EQ(ReadAll(*OleCall(message, &ICvMAPIProp::OpenProperty, PR_HTML.Tag)), "<p>Grüße</p>");

    const auto attachments = OleCall(message, &ICvMAPIMessage::GetAttachmentTable);
    EXPECT_THAT(ColumnOf(attachments, 1), ElementsAre("report.pdf"));
    EXPECT_THAT(ColumnOf(attachments, 2), ElementsAre("application/pdf"));
    EXPECT_THAT(ColumnOf(attachments, 3), ElementsAre("9"));
    const auto attachment = OleCall(message, &ICvMAPIMessage::OpenAttach, 0);
    EXPECT_EQ(ReadAll(*OleCall(attachment, &ICvMAPIProp::OpenProperty, PR_ATTACH_DATA_BIN.Tag)), "%PDF-1.4\n");
    EXPECT_EQ(CodeOf([&] { OleCall(message, &ICvMAPIMessage::OpenAttach, 1); }), MAPI_E_NOT_FOUND);

    // A message without MIME has its whole body as text, and no attachment.
    const auto plain = Query<ICvMAPIMessage>(*Open(TBlob{"Work/./1.a"}));
    EXPECT_EQ(ReadAll(*OleCall(plain, &ICvMAPIProp::OpenProperty, PR_BODY.Tag)), "Hello\n");
    EXPECT_EQ(OleCall(OleCall(plain, &ICvMAPIMessage::GetAttachmentTable), &ICvMAPITable::Get_RowCount), 0);
    EXPECT_EQ(CodeOf([&] { OleCall(plain, &ICvMAPIProp::OpenProperty, PR_HTML.Tag); }), MAPI_E_NOT_FOUND);
}

TEST_F(Maildir, AMessageWithMalformedMIMESaysSoAndSparesTheOthers) {
    Mail.Maildir.Write("new/4.d", "Subject: Broken\nMIME-Version: 1.0\nContent-Type: multipart/mixed\n\n--x\n\nHi\n");
    const auto contents = Contents(ftInbox);
    EXPECT_THAT(ColumnOf(contents, 0), ElementsAre("First", "Second", "Broken"));
    const auto broken = Query<ICvMAPIMessage>(*Open(TBlob{"Work/./4.d"}));
    EXPECT_EQ(ErrorOf([&] { OleCheck(broken->GetPropValues(nullptr)); }),
              "EOleException: The message \"4.d\" cannot be read.\n"
              "The message's MIME structure is malformed: a multipart has no boundary!");
    for (const auto& attempt :
         std::initializer_list<std::function<void()>>{[&] { OleCall(broken, &ICvMAPIProp::OpenProperty, PR_BODY.Tag); },
                                                      [&] { OleCall(broken, &ICvMAPIMessage::GetAttachmentTable); }})
        EXPECT_EQ(CodeOf(attempt), MAPI_E_CORRUPT_DATA);
    const auto other = Query<ICvMAPIMessage>(*Open(TBlob{"Work/./2.b"}));
    OleCheck(other->GetPropValues(nullptr));
    EXPECT_THAT(PropertiesOf(*other), IsSupersetOf({Pair("PR_BODY", "Hello\n")}));
}

TEST_F(Maildir, ReadsMailAsItArrives) {
    for (size_t i = 0; i < std::size(cArrivedMessages); ++i)
        Mail.Maildir.Write(Concat("cur/", std::to_string(10 + i), ".x:2,S"), cArrivedMessages[i].Source);
    // With Extended MAPI, opening a message reads all of it at once.
    OleCheck(OleCall(Session, &TSession::Get_LogonInfo)->Set_UseExtendedMAPI(true));
    OleCheck(Session->Logon());
    for (size_t i = 0; i < std::size(cArrivedMessages); ++i) {
        const TArrivedMessage& expected = cArrivedMessages[i];
        const auto message = Query<ICvMAPIMessage>(*Open(TBlob{Concat("Work/./", std::to_string(10 + i), ".x")}));
        const auto properties = PropertiesOf(*message);
        EXPECT_EQ(properties.at("PR_SUBJECT"), expected.Subject) << i;
        EXPECT_EQ(properties.at("PR_SENDER_NAME"), expected.SenderName) << i;
        EXPECT_EQ(ReadAll(*OleCall(message, &ICvMAPIProp::OpenProperty, PR_BODY.Tag)), expected.Body) << i;
        const auto attachments = OleCall(message, &ICvMAPIMessage::GetAttachmentTable);
        EXPECT_THAT(ColumnOf(attachments, 1), ElementsAreArray(expected.Attachments)) << i;
    }
    const auto withAttachment = Query<ICvMAPIMessage>(*Open(TBlob{"Work/./10.x"}));
    const auto attachment = OleCall(withAttachment, &ICvMAPIMessage::OpenAttach, 0);
    EXPECT_EQ(ReadAll(*OleCall(attachment, &ICvMAPIProp::OpenProperty, PR_ATTACH_DATA_BIN.Tag)), "%PDF-1.4\n");
    EXPECT_EQ(ReadAll(*OleCall(attachment, &ICvMAPIProp::OpenProperty, PR_ATTACH_MIME_TAG.Tag)), "application/pdf");
}

TEST_F(Maildir, ALogonDialogNeedsAHost) {
    OleCheck(OleCall(Session, &TSession::Get_LogonInfo)->Set_ShowLogonDialog(true));
    EXPECT_EQ(ErrorOf([&] { OleCheck(Session->Logon()); }),
              "EOleException: Logon failed, because there is nobody to show the dialog!");
}

TEST_F(Maildir, WithoutSettingsTheMaildirIsInTheHomeFolder) {
    fs::remove(SettingsPath("mapi.ini"));
    Mail.AddFolder("Maildir");
    setenv("HOME", Mail.Maildir.Path().c_str(), 1);
    EXPECT_EQ(CvGetMAPIInfo().DefaultClient, "Maildir");
    EXPECT_THAT(ColumnOf(Contents(ftInbox), 0), IsEmpty());
}

TEST(MessageHeader, DecodesTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"subject:  Plain \r\n\r\nSubject: Body", "Plain"},
        {"Subject: Folded\n\tline\n", "Folded line"},
        {"Subject: =?utf-8?B?R3LDvA==?=\n =?ISO-8859-1?q?=DFe_aus?= here", "Grüße aus here"},
        {"Subject: =?utf-8?Q?=Z?= =?utf-8?B?", "=Z =?utf-8?B?"},
        {"Subject: =?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=", "日本語"},
        {"Subject: Caf\xE9", "Café"},
        {" stray\nno colon\n\nSubject: Body", ""},
        {"", ""},
    };
    for (const auto& [message, subject] : cases)
        EXPECT_EQ(TMessageHeader(message).Text("Subject"), subject) << message;
}

TEST(MessageHeader, SplitsAddresses) {
    std::vector<std::string> found;
    for (const auto& [name, address] :
         TMessageHeader(R"(To: "Doe, \"J\"" <j@x>, a@x (Ann),, <b@x>, "open)").Addresses("To"))
        found.push_back(name + '|' + address);
    EXPECT_THAT(found, ElementsAre("Doe, \"J\"|j@x", "Ann|a@x", "b@x|b@x", "open|open"));
}

TEST(MessageHeader, ReadsDates) {
    const std::pair<std::string, const char*> cases[] = {
        {"Tue, 5 Mar 2024 14:30:05 +0130", "2024-03-05T13:00:05"},
        {"31 dec 99  23:30 EST (comment)", "2000-01-01T04:30:00"},
        {"5 Mar 2024 14:30:00 -0030", "2024-03-05T15:00:00"},
        {"30 Feb 2024 10:00:00 +0000", ""},
        {"5 Foo 2024 10:00:00", ""},
        {"31 Dec 9999 23:59:59 -9999", ""},
        {"", ""},
    };
    for (const auto& [text, utc] : cases) {
        const auto date = TMessageHeader("Date: " + text).Date("Date");
        EXPECT_EQ(date ? DateTimeToISO8601(CvLocalToUTC(*date)) : "", utc) << text;
    }
}

}  // namespace
}  // namespace corvane::test
