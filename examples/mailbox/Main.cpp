// Logs on to a Maildir, walks its folders, reads a message's body and attachment through streams, and shows the
// inbox and the properties of that message.
//
//   mailbox                       the sample Maildir, or the default profile in $CORVANE_CONFIG_DIR/mapi.ini
//   mailbox --client NAME         through that client; the sample's "Isolated" has its session in CvNimbMAPI32
//   mailbox --screenshots FOLDER  saves a picture of each form instead of waiting for it to be closed

#include <fmt/core.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

#include "mapi/FMX.uCvMAPISession.h"
#include "platform/ui/Forms.h"

using namespace corvane;

namespace {

struct TOptions {
    std::string Client;
    std::string Screenshots;
};

/// Saves and closes the next form that is shown.
void CaptureNextForm(const std::string& folder, const char* name) {
    if (folder.empty())
        return;
    InitializeUserInterface();
    QTimer::singleShot(0, [name, path = folder + "/" + name] {
        QWidget* form = QApplication::activeModalWidget();
        fmt::print("{} {}\n", form->grab().save(QString::fromStdString(path)) ? "Saved" : "Could not save", name);
        form->close();
    });
}

std::string TextOf(const TComPtr<ICvMAPITable>& table, int column) {
    const auto field = OleCall(OleCall(table, &ICvMAPITable::Get_Fields), &ICvMAPIValueList::Get_Item, column);
    return OleCall(field, &ICvMAPIValue::Get_AsString);
}

/// What a stream holds, through a stream of our own.
std::string ReadStream(IStream& stream) {
    TCvMAPIMemoryStream copy;
    std::uint64_t read = 0, written = 0;
    OleCheck(stream.CopyTo(copy, UINT64_MAX, read, written));
    return copy.Bytes();
}

void WalkFolders(const TComPtr<ICvMAPIMsgStore>& store) {
    const auto root = OleCall(store, &ICvMAPIMsgStore::OpenDefaultFolder, ftIPMRoot);
    const auto folders = OleCall(root, &ICvMAPIFolder::GetHierarchyTable);
    for (int rows = OleCall(folders, &ICvMAPITable::Get_RowCount); rows > 0; --rows) {
        OleCheck(folders->Next());
        fmt::print("Folder {}: {} messages\n", TextOf(folders, 0), TextOf(folders, 1));
    }
}

/// The first message with an attachment, or else the first.
TComPtr<ICvMAPIMessage> PickMessage(TCvMAPISession& session, const TComPtr<ICvMAPITable>& contents) {
    TComPtr<ICvMAPIMessage> first;
    OleCheck(contents->Rewind());
    for (int rows = OleCall(contents, &ICvMAPITable::Get_RowCount); rows > 0; --rows) {
        OleCheck(contents->Next());
        TCvMAPIObjectType type = otUnknown;
        const auto entry = session.OpenEntry(OleCall(contents, &ICvMAPITable::Get_EntryID), type, alReadOnly, false);
        auto message = Query<ICvMAPIMessage>(*entry);
        if (!first)
            first = message;
        if (OleCall(OleCall(message, &ICvMAPIMessage::GetAttachmentTable), &ICvMAPITable::Get_RowCount) > 0)
            return message;
    }
    return first;
}

void ReadMessage(const TComPtr<ICvMAPIMessage>& message) {
    fmt::print("Subject: {}\n", ReadStream(*OleCall(message, &ICvMAPIProp::OpenProperty, PR_SUBJECT.Tag)));
    fmt::print("Body:\n{}\n", ReadStream(*OleCall(message, &ICvMAPIProp::OpenProperty, PR_BODY.Tag)));
    const auto attachments = OleCall(message, &ICvMAPIMessage::GetAttachmentTable);
    for (int number = 0; number < OleCall(attachments, &ICvMAPITable::Get_RowCount); ++number) {
        OleCheck(attachments->Next());
        const auto attachment = OleCall(message, &ICvMAPIMessage::OpenAttach, number);
        const auto data = OleCall(attachment, &ICvMAPIProp::OpenProperty, PR_ATTACH_DATA_BIN.Tag);
        fmt::print("Attachment {} ({}, {} bytes):\n{}", TextOf(attachments, 1), TextOf(attachments, 2),
                   TextOf(attachments, 3), ReadStream(*data));
    }
}

void ShowMail(const TOptions& options) {
    TCvMAPISession session;
    session.SetMAPIClient(options.Client);
    session.Logon();
    session.FlushQueues({ffDownload});

    const auto store = session.OpenDefaultMsgStore(alReadOnly, false);
    WalkFolders(store);
    const auto inbox = OleCall(store, &ICvMAPIMsgStore::OpenDefaultFolder, ftInbox);
    const auto contents = OleCall(inbox, &ICvMAPIFolder::GetContentsTable);
    const int count = OleCall(contents, &ICvMAPITable::Get_RowCount);
    fmt::print("The inbox has {} messages.\n", count);
    CaptureNextForm(options.Screenshots, "mail-fields.png");
    OleCheck(contents->ShowFields());
    if (count == 0)
        return;

    const auto message = PickMessage(session, contents);
    ReadMessage(message);
    CaptureNextForm(options.Screenshots, "mail-properties.png");
    OleCheck(message->ShowProperties());
}

}  // namespace

int main(int argc, char** argv) {
    TOptions options;
    for (int i = 1; i < argc; i += 2) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc || (option != "--client" && option != "--screenshots")) {
            fmt::print(stderr, "Usage: mailbox [--client NAME] [--screenshots FOLDER]\n");
            return 2;
        }
        (option == "--client" ? options.Client : options.Screenshots) = argv[i + 1];
    }
    setenv("CORVANE_CONFIG_DIR", SAMPLE_SETTINGS, 0);
    try {
        ShowMail(options);
    } catch (const std::exception& error) {
        fmt::print(stderr, "{}\n", error.what());
        return 1;
    }
}
