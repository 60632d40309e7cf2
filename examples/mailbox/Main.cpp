// Logs on to a Maildir, runs send/receive, and shows the inbox and the properties of its first message.
//
//   mailbox                       the sample Maildir, or the default profile in $CORVANE_CONFIG_DIR/mapi.ini
//   mailbox --screenshots FOLDER  saves a picture of each form instead of waiting for it to be closed

#include <fmt/core.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

#include "mapi/FMX.uCvMAPIOutlook.h"
#include "mapi/FMX.uCvMAPISession.h"
#include "platform/ui/Forms.h"

using namespace corvane;

namespace {

/// Saves and closes the next form that is shown.
void CaptureNextForm(const std::string& folder, const char* name) {
    if (folder.empty())
        return;
    InitializeUserInterface();
    QTimer::singleShot(0, [path = folder + '/' + name] {
        QWidget* form = QApplication::activeModalWidget();
        fmt::print("{} {}\n", form->grab().save(QString::fromStdString(path)) ? "Saved" : "Could not save", path);
        form->close();
    });
}

void SendAndReceive(ICvMAPISession& session) {
    TCvOutlookSyncObjects groups(session);
    groups.OnProgress = [](TCvOutlookSyncObject&, TCvSyncObjectState, std::string_view folder, int value, int max) {
        fmt::print("Scanned {} ({} of {})\n", folder, value, max);
    };
    groups.FlushQueues(true);
}

void ShowMail(const std::string& screenshots) {
    TCvMAPISession session;
    session.Logon();
    SendAndReceive(*Query<ICvMAPISession>(session));

    const auto store = session.OpenDefaultMsgStore(alReadOnly, false);
    const auto inbox = OleCall(store, &ICvMAPIMsgStore::OpenDefaultFolder, ftInbox);
    const auto contents = OleCall(inbox, &ICvMAPIFolder::GetContentsTable);
    const int count = OleCall(contents, &ICvMAPITable::Get_RowCount);
    fmt::print("The inbox has {} messages.\n", count);
    CaptureNextForm(screenshots, "mail-fields.png");
    OleCheck(contents->ShowFields());
    if (count == 0)
        return;

    OleCheck(contents->Next());
    TCvMAPIObjectType type = otUnknown;
    const auto message = session.OpenEntry(OleCall(contents, &ICvMAPITable::Get_EntryID), type, alReadOnly, false);
    CaptureNextForm(screenshots, "mail-properties.png");
    OleCheck(Query<ICvMAPIMessage>(*message)->ShowProperties());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 1 && (argc != 3 || std::string_view(argv[1]) != "--screenshots")) {
        fmt::print(stderr, "Usage: mailbox [--screenshots FOLDER]\n");
        return 2;
    }
    setenv("CORVANE_CONFIG_DIR", SAMPLE_SETTINGS, 0);
    try {
        ShowMail(argc == 3 ? argv[2] : "");
    } catch (const std::exception& error) {
        fmt::print(stderr, "{}\n", error.what());
        return 1;
    }
}
