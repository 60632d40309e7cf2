/*
 * Drives the Qt forms for table fields, object properties and logon on the offscreen platform. A
 * form shown modally blocks its caller, so a test first queues a zero timer that inspects the form
 * and closes it, and then makes the call that shows it. A table that records its cursor moves
 * shows how the grid fetches rows and what it does when a fetch fails. The fixture adds four
 * messages before it logs on, which makes six in the inbox. The last test runs the example program
 * as a child process, where it is built.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <thread>

#include "mapi/FMX.fCvMAPIFields.h"
#include "mapi/FMX.fCvMAPIFolderDialog.h"
#include "mapi/FMX.fCvMAPIProperties.h"
#include "mapi/FMX.uCvMAPIOutlook.h"
#include "mapi/FMX.uCvMAPISession.h"
#include "platform/mapi/Session.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Text.h"
#include "tests/platform/mapi/MailFixture.h"

/// fontconfig, which Qt loads, reaches some of its memory through offsets that the leak checker cannot follow.
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
    // The leak checker calls this hook by its name. The example's test also writes the text to a
    // file, because a child process needs its own suppressions.
    return "leak:libfontconfig.so\n";
}

namespace corvane::test {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;

/// No test of this program opens a window on the developer's screen.
[[maybe_unused]] const int cOffscreen = setenv("QT_QPA_PLATFORM", "offscreen", 1);

/// The headers with their widths, and then each row, with "|" after every cell.
std::vector<std::string> GridOf(const QWidget& form) {
    const auto* view = form.findChild<QTableView*>("grdTableValues");
    const QAbstractItemModel& model = *view->model();
    std::vector<std::string> lines(static_cast<size_t>(model.rowCount()) + 1);
    for (int col = 0; col < model.columnCount(); ++col) {
        lines[0] += model.headerData(col, Qt::Horizontal).toString().toStdString() + ' ' +
                    std::to_string(view->columnWidth(col)) + '|';
        for (int row = 0; row < model.rowCount(); ++row)
            lines[static_cast<size_t>(row) + 1] += model.index(row, col).data().toString().toStdString() + '|';
    }
    return lines;
}

/// Looks at the next modal form, and closes it with its button.
void WhenShown(std::function<void(QWidget&)> look) {
    // Qt needs its application object before a timer can be queued, so this comes first.
    InitializeUserInterface();
    // The timer fires once an event loop runs, which is the loop of the modal form that the caller
    // opens next. By then this function has returned, hence the copy of the callback.
    QTimer::singleShot(0, [look] {
        QWidget& form = *QApplication::activeModalWidget();
        look(form);
        // The click ends the modal loop. Without it the call that showed the form would not return
        // and the test would hang.
        form.findChild<QPushButton*>("btnClose")->click();
    });
}

// Gives the place in the form's own coordinates, whatever panel the control sits in, so that all
// the expected places can be compared on one scale.
QRect PlaceOf(const QWidget& form, const char* name) {
    const auto* control = form.findChild<QWidget*>(name);
    return {control->mapTo(&form, QPoint()), control->size()};
}

/// Notes the moves of a table's cursor.
struct TSpyTable : TImplements<TAutoObject, ICvMAPITableBase> {
    explicit TSpyTable(TComPtr<ICvMAPITable> table) : Table(std::move(table)) {}

    HRESULT Get_Fields(TComPtr<ICvMAPIValueList>& fields) override { return Table->Get_Fields(fields); }
    HRESULT Rewind() override { return Move('R', &ICvMAPITableBase::Rewind); }
    HRESULT Next() override { return Move('+', &ICvMAPITableBase::Next); }
    HRESULT Previous() override { return Move('-', &ICvMAPITableBase::Previous); }
    HRESULT Get_RowCount(int& count) override { return Table->Get_RowCount(count); }
    HRESULT ShowFields() override { return E_NOTIMPL; }

    // The limit is checked before anything else, so a refused move is neither noted nor passed on,
    // and the inner table stays where it was. An accepted move is noted first and then dispatched
    // virtually to the inner table, whose result is returned.
    HRESULT Move(char sign, HRESULT (ICvMAPITableBase::*move)()) {
        if (Moves.size() >= MaxMoves)
            return SetErrorInfo(E_FAIL, "Stuck");
        Moves += sign;
        return (*Table.*move)();
    }

    TComPtr<ICvMAPITable> Table;
    std::string Moves;
    // High enough not to matter until a test lowers it to make moves fail at a chosen point.
    size_t MaxMoves = 1000;
};

// Logs on to a mailbox with six messages: "First" and "Second" from the mail fixture, and "No. 3"
// to "No. 6" written here. The files are written before the logon and the table is opened after
// it.
struct Forms : testing::Test {
    Forms() {
        for (const std::string number : {"3", "4", "5", "6"})
            Mail.Maildir.Write("new/" + number, "Subject: No. " + number);
        Session.Logon();
        const auto inbox =
            OleCall(Session.OpenDefaultMsgStore(alReadOnly, false), &ICvMAPIMsgStore::OpenDefaultFolder, ftInbox);
        Inbox = OleCall(inbox, &ICvMAPIFolder::GetContentsTable);
    }

    // Advances the shared inbox table by one row, so it gives the first message just once, and
    // only while no one else has moved that table.
    TComPtr<ICvMAPIProp> FirstMessage() {
        OleCheck(Inbox->Next());
        TCvMAPIObjectType type = otUnknown;
        return Query<ICvMAPIProp>(
            *Session.OpenEntry(OleCall(Inbox, &ICvMAPITable::Get_EntryID), type, alReadOnly, false));
    }

    TMailFixture Mail;
    TCvMAPISession Session;
    TComPtr<ICvMAPITable> Inbox;
};

TEST(FormLayout, EachFormHasItsCaptionSizeColoursAndPlaces) {
    const struct {
        std::function<std::unique_ptr<TForm>()> Make;
        const char* Caption;
        QSize Size;
        const char* Title;  // null for a form without controls
        int TitleWidth;
        const char* Text;
    } cases[] = {
        {[] { return std::make_unique<TFrmCvMAPIFields>(); },
         "Form4",
         {640, 480},
         "MAPI Table Fields",
         120,
         "This form displays all available fields of a MAPI table."},
        {[] { return std::make_unique<TFrmCvMAPIProperties>(); },
         "MAPI Properties",
         {814, 480},
         "MAPI Object Properties",
         160,
         "This form displays all available properties of a MAPI object."},
        {[] { return std::make_unique<TFrmCvMAPIFolderDialog>(); }, "Select a folder...", {439, 335}, nullptr, 0, ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Caption);
        const auto form = each.Make();
        QDialog& window = form->GetWindow();
        // Qt settles pending geometry and styling when a widget is shown, so the size, the places
        // and the picture are read after this.
        window.show();
        EXPECT_EQ(window.windowTitle(), each.Caption);
        EXPECT_EQ(window.size(), each.Size);
        if (!each.Title) {
            // The folder dialog's form is expected to be an empty window with a caption and a
            // size, so the remaining checks do not apply to it.
            EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
            continue;
        }
        const int width = each.Size.width();
        const auto& title = *window.findChild<QLabel*>("Label1");
        EXPECT_EQ(title.text(), each.Title);
        EXPECT_TRUE(title.font().bold());
        EXPECT_FALSE(title.wordWrap());
        EXPECT_EQ(window.findChild<QLabel*>("Label2")->text(), each.Text);
        // The grid and the button follow the width of the form. At 640 the grid is 625 wide and
        // the button starts at 554; at 814 they are 799 and 728. The heights are the same in both.
        const std::pair<const char*, QRect> places[] = {
            {"pnlHeader", {0, 0, width, 41}},   {"Label1", {9, 6, each.TitleWidth, 15}},
            {"Label2", {21, 22, 344, 15}},      {"grdTableValues", {8, 48, width - 15, 385}},
            {"pnlFooter", {0, 439, width, 41}}, {"btnClose", {width - 86, 449, 80, 22}},
        };
        for (const auto& [name, place] : places)
            EXPECT_EQ(PlaceOf(window, name), place) << name;
        EXPECT_EQ(window.findChild<QTableView*>()->verticalHeader()->defaultSectionSize(), 21);
        const QImage picture = window.grab().toImage();
        // The samples are taken at width - 140, which is 500 or 674: right of the text, which ends
        // at 365, and left of the button at 554 or 728. Rows 40 and 439 are the last of the header
        // and the first of the footer, where the grey lines run. The first element is a
        // spelled-out pair, so that the list's type can be deduced and the rest can be plain
        // braces.
        for (const auto& [y, colour] :
             {std::pair(20, 0xFFFFFFFF), {40, 0xFF979797}, {439, 0xFF979797}, {460, 0xFFF0F0F0}})
            EXPECT_EQ(picture.pixel(width - 140, y), colour) << y;
    }
}

TEST_F(Forms, TheFieldsFormShowsATable) {
    std::vector<std::string> grid;
    // Queued before ShowFields, because that call does not return until the form is closed.
    WhenShown([&](QWidget& form) {
        grid = GridOf(form);
        EXPECT_EQ(form.findChild<QTableView*>()->rowHeight(0), 21);
    });
    // The table already stands on its first row when the form opens. The form must still show all
    // six rows, which with the header makes the seven lines below.
    OleCheck(Inbox->Next());
    OleCheck(Inbox->ShowFields());
    ASSERT_EQ(grid.size(), 7U);
    EXPECT_THAT(grid[0], HasSubstr("PR_SUBJECT 150|PR_SENDER_NAME 150|"));
    EXPECT_THAT(grid[1], HasSubstr("First|Ann||"));
    EXPECT_THAT(grid[6], HasSubstr("No. 6|"));
    EXPECT_EQ(ErrorOf([] { ShowFields(nullptr); }), "ECvMAPIException: No table supplied");
}

// The form remembers the row on which the table's cursor stands. The same row costs no move and a
// neighbour costs one step. Anything further is reached by a rewind, which puts the cursor ahead
// of row 0, and then row + 1 steps. The cases run in order, as each one starts where the one
// before it ended.
TEST_F(Forms, TheFieldsFormStepsToANeighbourAndRewindsForAJump) {
    const auto table = MakeCom<TSpyTable>(Inbox);
    TFrmCvMAPIFields form;
    form.SetTable(table);
    const std::tuple<int, const char*, const char*> cases[] = {
        {0, "+", "First"},  {0, "", "First"},        {1, "+", "Second"}, {2, "+", "No. 3"},
        {1, "-", "Second"}, {5, "R++++++", "No. 6"}, {0, "R+", "First"},
    };
    std::string text;
    for (const auto& [row, moves, subject] : cases) {
        // Clearing the notes, not the position, leaves just the moves of this one cell. Going from
        // row 1 to row 5 gives "R++++++", a rewind and six steps.
        table->Moves.clear();
        form.grdTableValuesGetValue(form, 0, row, text);
        EXPECT_EQ(table->Moves, moves) << row;
        EXPECT_EQ(text, subject);
    }

    // The last case left "R+", two moves, so the limit becomes 6. The jump to row 5 needs seven
    // and breaks off after "R+++", with the cursor on row 2.
    table->MaxMoves = table->Moves.size() + 4;
    EXPECT_THROW(form.grdTableValuesGetValue(form, 0, 5, text), EOleException);
    table->MaxMoves = 1000;
    form.grdTableValuesGetValue(form, 0, 1, text);
    // After the failure the form must not trust its remembered row. If it still believed in row 0,
    // a single step from the real row 2 would fetch "No. 4".
    EXPECT_EQ(text, "Second");
}

TEST_F(Forms, AFailingCellNeverReachesThePainting) {
    std::vector<std::string> reported;
    Application().OnException = [&](const std::exception& error) { reported.emplace_back(error.what()); };
    const auto table = MakeCom<TSpyTable>(Inbox);
    // With no moves allowed, each attempt to fetch a row fails.
    table->MaxMoves = 0;
    TFrmCvMAPIFields form;
    form.SetTable(table);
    // The picture makes the grid paint itself. An exception must not pass through Qt's painting
    // code, so a failing cell shows the error's text instead.
    EXPECT_FALSE(form.GetWindow().grab().isNull());
    EXPECT_THAT(GridOf(form.GetWindow())[1], HasSubstr("Stuck|Stuck|"));
    // Nothing is reported during the painting. The report waits until messages are processed, and
    // then arrives once, although several cells have failed.
    EXPECT_TRUE(reported.empty());
    ProcessUIMessages();
    EXPECT_THAT(reported, ElementsAre("Stuck"));
    // The handler refers to the local list, so it must be gone before the list is.
    Application().OnException = nullptr;
}

TEST_F(Forms, ThePropertiesFormLoadsAndShowsAllValues) {
    std::vector<std::string> grid;
    WhenShown([&](QWidget& form) {
        grid = GridOf(form);
        EXPECT_EQ(form.findChild<QTableView*>()->rowHeight(0), 21);
    });
    OleCheck(FirstMessage()->ShowProperties());
    EXPECT_THAT(grid, Contains("Tag 80|Propname 150|Type 70|Value 247|PropID 75|PropGUID 150|"));
    // The tag is hexadecimal without its leading zero: 0x0037001F holds the property number 0x0037
    // and the type 0x001F, which is shown as Unicode. The last two columns stay empty for a
    // property that is not a named one.
    EXPECT_THAT(grid, Contains("$37001F|PR_SUBJECT|Unicode|First|||"));
    EXPECT_THAT(grid, Contains("$E04001F|PR_DISPLAY_TO|Unicode|bob@example.org|||"));
    // Named properties have numbers from 0x8000 on. This one also fills the PropID and PropGUID
    // columns. The pattern leaves the last digit groups open and checks the GUID's form only.
    EXPECT_THAT(grid, Contains(MatchesRegex(R"(\$8002001F\|MaildirFlags\|Unicode\|S\|00000002\|\{[-0-9A-F]{36}\}\|)")));
}

TEST_F(Forms, ThePropertiesFormTakesEitherSessionAndRefusesOtherColumns) {
    // A property object with one value of its own that belongs to no message. It lets the form be
    // tested with the session as the one thing that differs.
    struct TLoose : TCvMAPIProp {
        explicit TLoose(ICvMAPISession& session) : TCvMAPIProp(session, {}) {}
        HRESULT Get_EntryID(TCvMAPIEntryID&) override { return E_NOTIMPL; }
        TGUID GetMainIntfID() const override { return ICvMAPIProp::IID; }
        std::vector<TCvMAPIPropValue> LoadAllValues() override { return {{{0x1F, "Short"}, "text"}}; }
    };
    const auto remote = MakeCom<TLoose>(*CoSessionCreate()), local = MakeCom<TLoose>(*MakeCom<TSession>());
    TFrmCvMAPIProperties form;
    for (const auto& object : {remote, local}) {
        // The same form is filled twice, so the second object's values must replace those of the
        // first. The tag 0x1F appears as "$001F", padded to four digits.
        form.SetPropObj(*object);
        EXPECT_EQ(GridOf(form.GetWindow()).at(1), "$001F|Short|Unicode|text|||");
    }
    std::string text;
    // The six columns are numbered 0 to 5, so 6 is the first index past the end.
    EXPECT_EQ(ErrorOf([&] { form.grdTableValuesGetValue(form, 6, 0, text); }), "EListError: Invalid Column Index");
}

TEST_F(Forms, ASessionInEitherProcessTakesTheShowingFormAsItsParent) {
    Mail.Install("[Client Maildir]\nOtherBitness=1\n");
    // Made after the settings changed, so it goes by the new ones, while the fixture's session was
    // logged on before them and keeps what it has.
    TCvMAPISession remote;
    for (TCvMAPISession* session : {&Session, &remote}) {
        EXPECT_EQ(session->GetParentWindowHandle(), HWND::None);
        // No handle has been set, so the session answers with the form that is showing at the
        // moment. The inbox belongs to the fixture's session in both rounds, yet the other session
        // must see the form too.
        WhenShown([&](QWidget& form) { EXPECT_EQ(session->GetParentWindowHandle(), HWND{form.winId()}); });
        OleCheck(Inbox->ShowFields());
        // A handle that was set explicitly is returned as it is, even though 77 is no window of
        // this program.
        session->SetParentWindowHandle(HWND{77});
        EXPECT_EQ(session->GetParentWindowHandle(), HWND{77});
    }
}

TEST_F(Forms, TheLogonDialogOfEitherSessionPicksTheProfileInFrontOfItsParent) {
    Mail.Install("[Client Maildir]\nOtherBitness=1\n");
    TCvMAPISession remote;
    TFrmCvMAPIFields parent;
    parent.GetWindow().show();
    for (TCvMAPISession* session : {&Session, &remote}) {
        // Only the fixture's session is logged on here. For the other one, logging off does
        // nothing.
        session->Logoff();
        session->GetLogonInfo().SetShowLogonDialog(true);
        session->GetLogonInfo().SetShowPasswordDialog(true);
        session->SetParentWindowHandle(HWND{parent.GetWindow().winId()});
        // The refusal comes first, because it leaves the session logged off and ready for the
        // second attempt.
        for (const bool accept : {false, true}) {
            InitializeUserInterface();
            // Capturing by reference is enough here, since the timer fires inside the Logon call
            // below, while these locals still exist.
            QTimer::singleShot(0, [&] {
                QWidget& dialog = *QApplication::activeModalWidget();
                EXPECT_EQ(dialog.parentWidget(), &parent.GetWindow());
                auto& profiles = *dialog.findChild<QComboBox*>("cbxProfile");
                EXPECT_EQ(profiles.count(), 2);
                profiles.setCurrentText("Work");
                dialog.findChild<QLineEdit*>("edtPassword")->setText("any");
                accept ? static_cast<QDialog&>(dialog).accept() : static_cast<QDialog&>(dialog).reject();
            });
            // A rejected dialog must surface as a cancelled logon, not as a failed one.
            EXPECT_EQ(CodeOf([&] { session->Logon(); }), accept ? S_OK : MAPI_E_USER_CANCEL);
        }
        EXPECT_EQ(OleCall(session->GetSessionInfo(), &ICvMAPISessionInfo::Get_ProfileName), "Work");
    }
}

TEST_F(Forms, TheLogonDialogShowsOnlyWhatItAsksFor) {
    // "Work" asks for "secret".
    WriteSettings("mapi.ini",
                  Concat("[Client Maildir]\n[Profile Work]\nDefault=1\nMaildir=", Mail.Maildir.Path(),
                         "\nPasytmnjHNH081=6UQ26E404P9JG4U26AT45896XL950581VHG4BZXJ8545DZQ1O88AH56MH874W24D\n",
                         "[Profile Open]\nMaildir=", Mail.Maildir.Path(), "\n"));
    // With the picker alone, "Open" is chosen and needs no password. With the password alone, the
    // label can name the profile. With both, the profile may still change in the dialog, so the
    // label is just "Password:".
    const struct {
        bool PickProfile, AskPassword;
        const char* Profile;
        std::vector<std::string> Labels;
    } cases[] = {
        {true, false, "Open", {"Profile Name:"}},
        {false, true, "Work", {"Password for Work:"}},
        {true, true, "Work", {"Profile Name:", "Password:"}},
    };
    for (const auto& each : cases) {
        // A new session in each round keeps the profile and password of the last one out of the
        // next.
        TCvMAPISession session;
        TCvMAPILogonInfo& info = session.GetLogonInfo();
        info.SetProfileName("Work");
        info.SetShowLogonDialog(each.PickProfile);
        info.SetShowPasswordDialog(each.AskPassword);
        InitializeUserInterface();
        QTimer::singleShot(0, [&] {
            auto& dialog = static_cast<QDialog&>(*QApplication::activeModalWidget());
            auto& layout = static_cast<QFormLayout&>(*dialog.layout());
            std::vector<std::string> labels;
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                labels.push_back(label->text().toStdString());
            EXPECT_EQ(labels, each.Labels) << each.Profile;
            // Every field is placed in the layout, none on top of another.
            for (QWidget* field : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                EXPECT_TRUE(layout.indexOf(field) >= 0) << field->objectName().toStdString();
            // Either field may be missing, depending on the case, hence the null checks.
            if (auto* profiles = dialog.findChild<QComboBox*>("cbxProfile"))
                profiles->setCurrentText(each.Profile);
            if (auto* password = dialog.findChild<QLineEdit*>("edtPassword"))
                password->setText("secret");
            dialog.accept();
        });
        // The password is set nowhere but in the dialog, so this succeeds for "Work" only if what
        // was typed there is used.
        session.Logon();
        EXPECT_EQ(OleCall(session.GetSessionInfo(), &ICvMAPISessionInfo::Get_ProfileName), each.Profile);
    }
}

TEST_F(Forms, QtsLoopDeliversTheEventsOfSendReceive) {
    TFrmCvMAPIFields form;
    form.SetTable(Inbox);
    TCvOutlookSyncObjects objects(*Query<ICvMAPISession>(Session));
    // The event closes the form, so ShowModal returns only if Qt's loop delivers it. Otherwise the
    // test hangs.
    objects.OnSyncEnd = [&](auto&) { form.Close(); };
    objects.FlushQueues(false);
    form.ShowModal();
    // A form may not be made on a second thread. The check sits inside the thread's function,
    // because an exception that left it would end the program.
    std::thread([] { EXPECT_THROW(TFrmCvMAPIFields(), EUserInterfaceError); }).join();
}

#ifdef MAILBOX_EXAMPLE
TEST(MailboxExample, ShowsBothFormsAndPrintsTheSameInEitherProcess) {
    const TTempDir pictures;
    const std::vector<std::string> command{ProgramPath("mailbox"), "--screenshots", pictures.Path()};
    const std::string settings = "CORVANE_CONFIG_DIR=" + SourcePath("examples/mailbox/sample");
    // The child is checked for leaks as well, and it reads its suppressions from a file.
    const std::string leaks = "LSAN_OPTIONS=suppressions=" + pictures.Write("leaks", __lsan_default_suppressions());
    const TRunResult result = RunProcess(command, {settings, leaks});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_THAT(result.Output, AllOf(HasSubstr("The inbox has 6 messages."), HasSubstr("Folder Sent: 1 messages"),
                                     HasSubstr("the notes are attached"), HasSubstr("2. Tests in both processes.")));
    EXPECT_EQ(QImage(pictures.Path("mail-fields.png").c_str()).size(), QSize(640, 480));
    const QImage properties(pictures.Path("mail-properties.png").c_str());
    EXPECT_EQ(properties.size(), QSize(814, 480));

    std::vector<std::string> isolated = command;
    // Goes in right behind the program's path, ahead of "--screenshots", which keeps its directory
    // argument.
    isolated.insert(isolated.begin() + 1, {"--client", "Isolated"});
    const TRunResult remote = RunProcess(isolated, {settings, leaks});
    EXPECT_EQ(remote.ExitCode, 0) << remote.Output;
    EXPECT_EQ(remote.Output, result.Output);
    // The second run writes to the same directory. The first picture was loaded into memory before
    // that, so this really compares the two runs.
    EXPECT_TRUE(QImage(pictures.Path("mail-properties.png").c_str()) == properties);

    // The variables are set to nothing for the child, among them the platform that this program
    // chose at its start. The example must then say that it has no display.
    EXPECT_THAT(RunProcess(command, {settings, "QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="}).Output,
                HasSubstr("without a display"));
}
#endif

}  // namespace
}  // namespace corvane::test
