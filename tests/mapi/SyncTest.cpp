/*
 * Drives the sync objects from two sides. The Sync tests script an automation server: calls on it
 * are recorded as text, and its groups broadcast events that the sync objects turn into handler
 * calls, raised errors and, where ownership was handed over, their own release. The SendReceive
 * tests use a session over a mail folder on disk and check what a rescan reports and leaves in the
 * inbox.
 */
#include <map>

#include "mapi/FMX.uCvMAPIOutlook.h"
#include "mapi/FMX.uCvMAPISession.h"
#include "platform/mapi/Session.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Text.h"
#include "tests/platform/mapi/MailFixture.h"

namespace corvane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// An automation object whose every call goes to one function, as "Name(arguments)".
struct TScripted : TImplements<TAutoObject, ICvOutlook> {
    HRESULT Get_Namespace(OleVariant& value) override { return SafeAssign(value, TComPtr(this)); }
    HRESULT Get_SyncObjects(OleVariant& value) override { return SafeAssign(value, TComPtr(this)); }
    // Keeps the name for the Invoke that follows, so a lookup must come right before its call.
    HRESULT GetIDsOfNames(std::string_view name, TDispID&) override { return SafeAssign(Name, name); }
    HRESULT Invoke(TDispID, std::span<const OleVariant> params, OleVariant& result) override {
        std::vector<std::string> args;
        // Automation passes arguments last first, so inserting at the front restores the written
        // order: {5488, 1} becomes "1, 5488".
        for (const OleVariant& param : params)
            args.insert(args.begin(), param.As<std::string>());
        return SafeCall([&] { result = OnCall(Concat(Name, "(", Join(args, ", "), ")")); });
    }

    std::function<OleVariant(const std::string& call)> OnCall;
    TConnectionPoint& Events = CreateConnectionPoint(CvSyncObjectEventIID);
    std::string Name;
};

struct Sync : testing::Test {
    Sync() {
        Application().OnException = [&](const std::exception& error) { Reported.emplace_back(error.what()); };
        Outlook->OnCall = [&](const std::string& call) -> OleVariant {
            if (call == "Count()")
                return Groups.size();
            if (call.starts_with("Item"))
                return Groups.at(call == "Item(1)" ? 0 : 1);
            // Calls other than Count and Item are recorded only when there are no groups.
            // Returning Outlook itself lets a chain of calls keep landing here.
            if (Groups.empty())
                Called(call);
            return Outlook;
        };
    }
    // The handler refers to this fixture, so it must not stay behind once the fixture is gone.
    ~Sync() override { Application().OnException = nullptr; }

    void Called(const std::string& call) {
        Calls.push_back(call);
        if (call == FailingCall)
            throw Exception(call + " failed");
    }

    std::unique_ptr<TCvOutlookSyncObjects> Make(size_t groups) {
        for (size_t i = 0; i < groups; ++i)
            Groups.emplace_back(MakeCom<TScripted>())->OnCall = [this, i](const std::string& call) {
                Called(Concat(std::to_string(i), ".", call, " at ", std::to_string(Time)));
                return OleVariant();
            };
        auto objects = std::make_unique<TCvOutlookSyncObjects>(*MakeCom<TSession>(), Outlook);
        // Virtual time: the first function reads it, the second advances it by the wait and runs
        // the step scripted for exactly that moment. A step that falls between two such moments is
        // skipped.
        objects->Clock = {[&] { return Time; },
                          [&](TMilliSeconds wait) {
                              if (const auto step = Script.extract(Time += static_cast<std::uint64_t>(wait)))
                                  step.mapped()();
                          }};
        return objects;
    }

    // The object owns itself from here on, so the reference holds only until the sync has released
    // it. The handler's copy of Token goes with the object; a test that replaces OnSyncStart must
    // capture Token again.
    TCvOutlookSyncObjects& MakeSelfFreeing(size_t groups) {
        TCvOutlookSyncObjects& objects = TCvOutlookSyncObjects::DestroyAfterSync(Make(groups));
        objects.OnSyncStart = [token = Token](TCvOutlookSyncObject&) {};
        return objects;
    }
    // A count of 1 leaves only the fixture's own Token, so the object is gone. Messages are pumped
    // first to let any queued release run.
    bool IsFreed() const {
        ProcessMessages();
        return Token.use_count() == 1;
    }

    void Progress(size_t group) { Groups[group]->Events.Broadcast(cSyncProgressEvent, {1, "Working", 1, 2}); }
    // The code is 0x80004005, E_FAIL. Broadcast takes arguments in declared order, unlike a direct
    // Invoke.
    void Fail(size_t group, const char* text) { Groups[group]->Events.Broadcast(cSyncErrorEvent, {-2147467259, text}); }
    void End(size_t group) { Groups[group]->Events.Broadcast(cSyncEndEvent); }

    TComPtr<TScripted> Outlook = MakeCom<TScripted>();
    std::vector<TComPtr<TScripted>> Groups;
    std::uint64_t Time = 0;
    std::map<std::uint64_t, std::function<void()>> Script;
    std::string FailingCall;
    std::vector<std::string> Calls, Reported;
    std::shared_ptr<int> Token = std::make_shared<int>();
};

// Progress restarts a 15-second allowance: group 0 gets past 15000 thanks to its reports at 10000
// and 20000, while group 1, last heard at 31000, is stopped at 46000.
TEST_F(Sync, ABlockingFlushRunsTheGroupsInTurnAndStopsOneThatStalls) {
    Script = {{10'000, [&] { Progress(0); }},
              {20'000, [&] { Progress(0); }},
              {30'000, [&] { End(0); }},
              {31'000, [&] { Progress(1); }}};
    Make(2)->FlushQueues(true);
    EXPECT_THAT(Calls, ElementsAre("0.Start() at 0", "1.Start() at 30000", "1.Stop() at 46000"));
}

TEST_F(Sync, ABlockingFlushRaisesTheLastErrorThatNobodyHandled) {
    const auto objects = Make(2);
    objects->OnError = [](auto&, HRESULT code, std::string_view text, bool& handled) {
        EXPECT_EQ(code, E_FAIL);
        // Set before the throw below, so "100%s" shows that an error counts as unhandled when its
        // handler fails, whatever the flag says.
        handled = text != "First";
        if (text == "100%s")
            throw Exception("Handler failed");
    };
    // In the first case both errors are unhandled and the later one is raised, its percent sign
    // kept as plain text; in the second only "First" remains.
    const std::tuple<const char*, const char*, const char*> cases[] = {{"First", "100%s", "ECvMAPIException: 100%s"},
                                                                       {"First", "Handled", "ECvMAPIException: First"},
                                                                       {"Handled", "Handled", ""}};
    for (const auto& each : cases) {
        Time = 0;
        Script = {{100, [&] { Fail(0, std::get<0>(each)); }}, {200, [&] { Fail(1, std::get<1>(each)); }}};
        EXPECT_EQ(ErrorOf([&] { objects->FlushQueues(true); }), std::get<2>(each));
        // An error finishes a group just as an end does: group 1 takes over at 100 and its failure
        // at 200 ends the flush.
        EXPECT_EQ(Time, 200U);
    }
    EXPECT_THAT(Reported, ElementsAre("Handler failed"));
}

TEST_F(Sync, OnlyAnObjectInAUniquePointerCanBeHandedToItself) {
    using THandOver = decltype(&TCvOutlookSyncObjects::DestroyAfterSync);
    static_assert(std::is_invocable_v<THandOver, std::unique_ptr<TCvOutlookSyncObjects>>);
    static_assert(!std::is_invocable_v<THandOver, TCvOutlookSyncObjects&>);
    EXPECT_FALSE(Make(0)->GetDestroyAfterSync());
    TCvOutlookSyncObjects& objects = MakeSelfFreeing(1);
    EXPECT_TRUE(objects.GetDestroyAfterSync());
    objects.FlushQueues(false);
    End(0);
    EXPECT_TRUE(IsFreed());
}

TEST_F(Sync, ItFreesItselfAfterTheLastGroupEvenIfThatFails) {
    MakeSelfFreeing(2).FlushQueues(false);
    EXPECT_THAT(Calls, ElementsAre("0.Start() at 0", "1.Start() at 0"));
    End(1);
    EXPECT_FALSE(IsFreed());
    Fail(0, "Offline");
    EXPECT_TRUE(IsFreed());
    // A late event from the group, after the release, must do no harm.
    End(0);
}

TEST_F(Sync, ItNeverFreesItselfUnderAHandlerOrAFlush) {
    TCvOutlookSyncObjects& objects = MakeSelfFreeing(1);
    // Pumps messages inside the handler, where a release would destroy the object under the code
    // that is calling it.
    objects.OnSyncEnd = [&](auto&) { EXPECT_FALSE(IsFreed()); };
    Script[100] = [&] {
        // The error already finishes the only group, yet the object has to last until FlushQueues
        // has returned.
        Fail(0, "Offline");
        End(0);
        EXPECT_FALSE(IsFreed());
    };
    EXPECT_EQ(CodeOf([&] { objects.FlushQueues(true); }), E_FAIL);
    EXPECT_TRUE(IsFreed());
}

TEST_F(Sync, NoExceptionCrossesInvoke) {
    TCvOutlookSyncObjects& objects = MakeSelfFreeing(1);
    objects.OnSyncEnd = [](TCvOutlookSyncObject& sender) {
        OleVariant result;
        // The missing parameters are reported to the application while Invoke still succeeds; the
        // unknown id 42 produces no report.
        EXPECT_EQ(sender.Invoke(cSyncProgressEvent, {}, result), S_OK);
        EXPECT_EQ(sender.Invoke(42, {}, result), S_OK);
        throw std::runtime_error("Handler failed");
    };
    objects.FlushQueues(false);
    End(0);
    EXPECT_THAT(Reported, ElementsAre(HasSubstr("too few parameters"), "Handler failed"));
    EXPECT_TRUE(IsFreed());
}

TEST_F(Sync, NoExceptionCrossesInvokeEvenWhenTheExceptionHandlerRaises) {
    TCvOutlookSyncObjects& objects = MakeSelfFreeing(1);
    TCvOutlookSyncObject* group = nullptr;
    // Replaces the handler that held Token, hence the new copy. Keeping the sender allows a direct
    // Invoke whose result can be checked.
    objects.OnSyncStart = [&, token = Token](TCvOutlookSyncObject& sender) { group = &sender; };
    objects.OnError = [](auto&, HRESULT, std::string_view, bool&) { throw Exception("Handler failed"); };
    objects.FlushQueues(false);
    Groups[0]->Events.Broadcast(cSyncStartEvent);
    ASSERT_NE(group, nullptr);

    // Now both the error handler and the reporter of its exception throw, and the finished object
    // must still be released.
    Application().OnException = [](const std::exception&) { throw Exception("Reporting failed"); };
    const OleVariant lastFirst[] = {"Offline", -2147467259};
    OleVariant result;
    EXPECT_EQ(group->Invoke(cSyncErrorEvent, lastFirst, result), S_OK);
    EXPECT_TRUE(IsFreed());
}

TEST_F(Sync, ItsCreatorStopsWhatIsRunningByDestroyingIt) {
    // Group 0 is already running when group 1 fails to start, so destruction has only group 0 to
    // stop.
    FailingCall = "1.Start() at 0";
    auto objects = Make(2);
    EXPECT_EQ(ErrorOf([&] { objects->FlushQueues(false); }), "EOleException: 1.Start() at 0 failed");
    objects.reset();
    EXPECT_THAT(Calls, ElementsAre("0.Start() at 0", "1.Start() at 0", "0.Stop() at 0"));
}

TEST_F(Sync, WithoutGroupsItRunsTheSendReceiveCommand) {
    TCvOutlookSyncObjects& objects = MakeSelfFreeing(0);
    // The failing round has to come first: it leaves the object in place for another flush,
    // whereas success releases it. Close() follows Execute() either way.
    for (const char* failing : {"Execute()", ""}) {
        Calls.clear();
        FailingCall = failing;
        EXPECT_EQ(Failed(CodeOf([&] { objects.FlushQueues(false); })), !FailingCall.empty());
        EXPECT_THAT(Calls, ElementsAre("GetDefaultFolder(6)", "GetExplorer(0)", "CommandBars()", "FindControl(1, 5488)",
                                       "Execute()", "Close()"));
        EXPECT_EQ(IsFreed(), FailingCall.empty());
    }
}

struct SendReceive : testing::Test {
    SendReceive() { Component.Logon(); }

    std::vector<std::string> Inbox() {
        const auto inbox =
            OleCall(Component.OpenDefaultMsgStore(alReadOnly, false), &ICvMAPIMsgStore::OpenDefaultFolder, ftInbox);
        return ColumnOf(OleCall(inbox, &ICvMAPIFolder::GetContentsTable), 0);
    }

    // Members are destroyed in reverse order: the interface goes before the component, and the
    // component before its mail.
    TMailFixture Mail;
    TCvMAPISession Component;
    TComPtr<ICvMAPISession> Session = Query<ICvMAPISession>(Component);
};

TEST_F(SendReceive, ReportsTheRescanOfTheMaildir) {
    Mail.Maildir.Write("new/4.d", "Subject: Fourth\n\n");
    // Only cur is written, so reading this folder's new directory fails. Sent is still visited,
    // the error follows the last progress report, and the inbox gains its message.
    Mail.Maildir.Write(".Damaged/cur/5.e", "");
    std::vector<std::string> log;
    TCvOutlookSyncObjects objects(*Session);
    objects.OnSyncStart = [&](auto&) { log.emplace_back("start"); };
    objects.OnProgress = [&](auto&, TCvSyncObjectState state, std::string_view text, int value, int max) {
        EXPECT_EQ(state, olSyncStarted);
        log.push_back(Concat(text, " ", std::to_string(value), "/", std::to_string(max)));
    };
    objects.OnError = [&](auto&, HRESULT, std::string_view text, bool&) { log.emplace_back(text); };
    objects.OnSyncEnd = [&](auto&) { log.emplace_back("end"); };

    EXPECT_EQ(CodeOf([&] { objects.FlushQueues(true); }), MAPI_E_DISK_ERROR);
    EXPECT_THAT(log, ElementsAre("start", "Inbox 1/3", "Damaged 2/3", "Sent 3/3",
                                 HasSubstr(".Damaged/new\" cannot be read"), "end"));
    EXPECT_THAT(Inbox(), ElementsAre("First", "Second", "Fourth"));

    objects.OnSyncStart = [&](auto&) { Component.Logoff(); };
    EXPECT_EQ(CodeOf([&] { objects.FlushQueues(true); }), MAPI_E_END_OF_SESSION);
}

TEST_F(SendReceive, ALogoffReportsTheFolderInHandAndTheCountReached) {
    Mail.AddFolder(".Drafts");
    std::vector<std::string> log;
    TCvOutlookSyncObjects objects(*Session);
    objects.OnProgress = [&](auto&, TCvSyncObjectState, std::string_view text, int value, int max) {
        log.push_back(Concat(text, " ", std::to_string(value), "/", std::to_string(max)));
        // The logoff comes while Inbox is reported as 1 of 3. The next report names Drafts, the
        // folder in hand, with the count still at 1.
        Component.Logoff();
    };
    EXPECT_EQ(CodeOf([&] { objects.FlushQueues(true); }), MAPI_E_END_OF_SESSION);
    EXPECT_THAT(log, ElementsAre("Inbox 1/3", "Drafts 1/3"));
}

TEST_F(SendReceive, TheRoutineWaitsOrNot) {
    // The pair leaves the count unchanged and returns it. A pending flush holds the session, so a
    // return to the idle value marks the end of the background work.
    const auto references = [&] { return Session->AddRef(), Session->Release(); };
    const auto idle = references();
    Mail.Maildir.Write("new/4.d", "Subject: Fourth\n\n");
    OutlookFlushQueus(*Session, true);
    EXPECT_EQ(Inbox().size(), 3U);

    Mail.Maildir.Write("new/5.e", "Subject: Fifth\n\n");
    OutlookFlushQueus(*Session, false);
    OutlookFlushQueus(*Session, false);
    // Right after the calls the fifth message is not there yet; once both flushes are done it
    // appears once, not twice.
    EXPECT_EQ(Inbox().size(), 3U);
    EXPECT_TRUE(Eventually([&] { return references() == idle; }));
    EXPECT_EQ(Inbox().size(), 4U);
}

}  // namespace
}  // namespace corvane::test
