/*
 * Checks that each method of the session component reaches the operation meant for it, with its
 * arguments in the right places. An inner session replaces the usual one, and each of its
 * operations fails with its own name and input arguments as the error text. The component turns
 * that failure into an exception, and the test compares the exception's text with the expected
 * call. Nothing needs a mailbox or a logon. A second test covers the methods that return their
 * result instead of raising, and the one that needs a setting first.
 */
#include "mapi/FMX.uCvMAPISession.h"
#include "platform/mapi/Session.h"
#include "tests/platform/mapi/MailFixture.h"

namespace corvane::test {
namespace {

/// Each operation fails with its name and its arguments as the text.
struct TEchoSession : TSession {
    // Builds the text of a call and returns it as a failure, so it travels the same way as a real
    // error. For instance, "OpenMsgStore" with "a", 1, true and false becomes "OpenMsgStore a 1
    // true false".
    static HRESULT Note(std::string call, std::initializer_list<OleVariant> args = {}) {
        for (const OleVariant& arg : args)
            call += ' ' + arg.As<std::string>();
        return SetErrorInfo(E_FAIL, call);
    }

    // Inside a method, __func__ is its bare name. Each override therefore names itself, and the
    // name cannot drift from the method that contains it.
    HRESULT Logon() override { return Note(__func__); }
    HRESULT Logoff() override { return Note(__func__); }
    // Output parameters are left unnamed and out of the text here and below, since they carry
    // nothing into the call.
    HRESULT CompareEntryIDs(const TCvMAPIEntryID& a, const TCvMAPIEntryID& b, bool&) override {
        return Note(__func__, {a, b});
    }
    HRESULT FindEntry(const TCvMAPIEntryID& a, TCvMAPIObjectType&, TCvMAPIAccessLevel b, bool c,
                      TComPtr<ICvMAPIWrapper>&) override {
        return Note(__func__, {a, b, c});
    }
    // The component has two OpenEntry overloads. The one that takes an interface ID and flags ends
    // here, the other in OpenEntry below, so the names in the text tell them apart. The GUID is
    // noted in its text form.
    HRESULT OpenRawEntry(const TCvMAPIEntryID& a, const TGUID& b, std::int32_t c, TCvMAPIObjectType&,
                         TComPtr<IUnknown>&) override {
        return Note(__func__, {a, GUIDToString(b), c});
    }
    HRESULT OpenEntry(const TCvMAPIEntryID& a, TCvMAPIObjectType&, TCvMAPIAccessLevel b, bool c,
                      TComPtr<ICvMAPIWrapper>&) override {
        return Note(__func__, {a, b, c});
    }
    HRESULT GetProfileAdmin(TComPtr<ICvMAPIProfileAdmin>&) override { return Note(__func__); }
    HRESULT HasDefaultProfile(bool&) override { return Note(__func__); }
    HRESULT GetDefaultProfile(std::string&) override { return Note(__func__); }
    HRESULT GetProfiles(std::string_view a, std::string&) override { return Note(__func__, {a}); }
    HRESULT OpenProfileSection(const TCvMAPIEntryID& a, TCvMAPIAccessLevel b, TComPtr<ICvMAPIProfSect>&) override {
        return Note(__func__, {a, b});
    }
    HRESULT GetStatusTable(TComPtr<ICvMAPIStatusTable>&) override { return Note(__func__); }
    HRESULT GetAdminServices(TComPtr<ICvMAPIAdminServices>&) override { return Note(__func__); }
    HRESULT OpenAddressBook(bool a, TComPtr<ICvMAPIAddressBook>&) override { return Note(__func__, {a}); }
    HRESULT GetMsgStoresTable(TComPtr<ICvMAPITable>&) override { return Note(__func__); }
    HRESULT GetPublicFoldersMsgStoreID(TCvMAPIEntryID&) override { return Note(__func__); }
    HRESULT GetDefaultMsgStoreID(TCvMAPIEntryID&) override { return Note(__func__); }
    HRESULT OpenMsgStore(const TCvMAPIEntryID& a, TCvMAPIAccessLevel b, bool c, bool d,
                         TComPtr<ICvMAPIMsgStore>&) override {
        return Note(__func__, {a, b, c, d});
    }
    HRESULT OpenDefaultMsgStore(TCvMAPIAccessLevel a, bool b, TComPtr<ICvMAPIMsgStore>&) override {
        return Note(__func__, {a, b});
    }
    HRESULT OpenExchangeManageStore(TComPtr<ICvMAPIExchangeManageStore>&) override { return Note(__func__); }
    HRESULT OpenOtherUsersMsgStore(std::string_view a, TCvMAPIAccessLevel b, bool c, bool d,
                                   TComPtr<ICvMAPIMsgStore>&) override {
        return Note(__func__, {a, b, c, d});
    }
    HRESULT CreateMsgFile(std::string_view a, std::string_view b, TComPtr<ICvMAPIMessage>&) override {
        return Note(__func__, {a, b});
    }
    HRESULT OpenMsgFile(std::string_view a, TComPtr<ICvMAPIMessage>&) override { return Note(__func__, {a}); }
    // The set of flags is noted as a number. The set with just ffDownload is 2, which is bit 1.
    HRESULT FlushQueues(TCvMAPIFlushFlags a) override { return Note(__func__, {a}); }
    HRESULT CreatePropList(TComPtr<ICvMAPIPropList>&) override { return Note(__func__); }
    HRESULT CreateEntryIDList(TComPtr<ICvMAPIEntryIDList>&) override { return Note(__func__); }
    HRESULT CreatePropValueList(TComPtr<ICvMAPIPropValueList>&) override { return Note(__func__); }
    HRESULT CreateValueList(TComPtr<ICvMAPIValueList>&) override { return Note(__func__); }
    HRESULT CreateMessage(TCvMAPIFolderType a, bool b, TComPtr<ICvMAPIMessage>&) override {
        return Note(__func__, {a, b});
    }
    HRESULT GetFormManager(TComPtr<ICvMAPIFormManager>&) override { return Note(__func__); }
    // The last input is a GUID and is noted as text, like the one in OpenRawEntry. The tag that a
    // real session would hand out is the output, and stays untouched.
    HRESULT RegisterProp(std::string_view a, const OleVariant& b, TOleEnum c, bool d, const TGUID& e,
                         TCvMAPIPropDefID&) override {
        return Note(__func__, {a, b, c, d, GUIDToString(e)});
    }
    HRESULT Get_SessionInfo(TComPtr<ICvMAPISessionInfo>&) override { return Note(__func__); }
    HRESULT Get_ParentWindowHandle(HWND&) override { return Note(__func__); }
    HRESULT Set_ParentWindowHandle(HWND a) override { return Note(__func__, {a}); }
};

// The component under test, changed in one point only: where its inner session comes from.
struct TEchoComponent : TCvMAPISession {
    // The argument, which asks for a session in another process, is ignored. The echo session
    // always lives in this one.
    TComPtr<ICvMAPISession> CreateIntSession(bool) override { return MakeCom<TEchoSession>(); }
};

TEST(Forwards, EachMethodReachesItsOwnOperation) {
    TEchoComponent s;
    // Without this, RegisterProp would be refused by the component itself and would not reach the
    // session, as the next test shows.
    s.GetLogonInfo().SetUseExtendedMAPI(true);
    TCvMAPIObjectType type = otUnknown;
    TComPtr<ICvMAPIMessage> message;
    // Enumerations arrive as their numbers: alReadOnly is 0, alReadWrite 1 and alBestAccess 2.
    // Where a call takes two flags side by side, they differ, so that swapped arguments would
    // change the text. The message file methods return an HRESULT, and OleCheck turns it into the
    // same exception as the others raise. The names do not all match: the component's
    // GetSessionInfo, for one, reaches Get_SessionInfo.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { s.Logon(); }, "Logon"},
        {[&] { s.Logoff(); }, "Logoff"},
        {[&] { s.CompareEntryIDs("a", "b"); }, "CompareEntryIDs a b"},
        {[&] { s.FindEntry("a", type, alBestAccess, true); }, "FindEntry a 2 true"},
        {[&] { s.OpenEntry("a", IStream::IID, 9, type); }, "OpenRawEntry a {0000000C-0000-0000-C000-000000000046} 9"},
        {[&] { s.OpenEntry("a", type, alReadWrite, false); }, "OpenEntry a 1 false"},
        {[&] { s.GetProfileAdmin(); }, "GetProfileAdmin"},
        {[&] { s.HasDefaultProfile(); }, "HasDefaultProfile"},
        {[&] { s.GetDefaultProfile(); }, "GetDefaultProfile"},
        {[&] { s.GetProfiles(";"); }, "GetProfiles ;"},
        {[&] { s.OpenProfileSection("a", alReadWrite); }, "OpenProfileSection a 1"},
        {[&] { s.GetStatusTable(); }, "GetStatusTable"},
        {[&] { s.GetAdminServices(); }, "GetAdminServices"},
        {[&] { s.OpenAddressBook(true); }, "OpenAddressBook true"},
        {[&] { s.GetMsgStoresTable(); }, "GetMsgStoresTable"},
        {[&] { s.GetPublicFoldersMsgStoreID(); }, "GetPublicFoldersMsgStoreID"},
        {[&] { s.GetDefaultMsgStoreID(); }, "GetDefaultMsgStoreID"},
        {[&] { s.OpenMsgStore("a", alReadWrite, true, false); }, "OpenMsgStore a 1 true false"},
        {[&] { s.OpenDefaultMsgStore(alBestAccess, true); }, "OpenDefaultMsgStore 2 true"},
        {[&] { s.OpenExchangeManageStore(); }, "OpenExchangeManageStore"},
        {[&] { s.OpenOtherUsersMsgStore("dn", alReadOnly, false, true); }, "OpenOtherUsersMsgStore dn 0 false true"},
        {[&] { OleCheck(s.CreateMsgFile("f", "c", message)); }, "CreateMsgFile f c"},
        {[&] { OleCheck(s.OpenMsgFile("f", message)); }, "OpenMsgFile f"},
        {[&] { s.FlushQueues({ffDownload}); }, "FlushQueues 2"},
        {[&] { s.CreatePropList(); }, "CreatePropList"},
        {[&] { s.CreateEntryIDList(); }, "CreateEntryIDList"},
        {[&] { s.CreatePropValueList(); }, "CreatePropValueList"},
        {[&] { s.CreateValueList(); }, "CreateValueList"},
        {[&] { s.CreateMessage(ftOutbox, true); }, "CreateMessage 2 true"},
        {[&] { s.GetFormManager(); }, "GetFormManager"},
        {[&] { s.RegisterProp("n", 7, PT_LONG, true, IStream::IID); },
         "RegisterProp n 7 3 true {0000000C-0000-0000-C000-000000000046}"},
        {[&] { s.GetSessionInfo(); }, "Get_SessionInfo"},
        {[&] { s.GetParentWindowHandle(); }, "Get_ParentWindowHandle"},
        {[&] { s.SetParentWindowHandle(HWND{5}); }, "Set_ParentWindowHandle 5"},
    };
    // The first case tries to log on and fails, and the others must still reach their operation.
    // So no forwarding method may insist on an active session.
    for (const auto& [call, expected] : cases)
        EXPECT_EQ(ErrorOf(call), "EOleException: " + expected);
}

TEST(Forwards, MessageFilesReportThroughTheirResultAndRegisterPropNeedsExtendedMAPI) {
    TCvMAPISession session;
    TComPtr<ICvMAPIMessage> message;
    // These two answer with a code even when the path is unusable. The caller has to look at the
    // result, as no exception will come.
    EXPECT_EQ(session.OpenMsgFile("/nowhere/a.msg", message), E_UNEXPECTED);
    EXPECT_EQ(session.CreateMsgFile("/nowhere/a.msg", "IPM.Note", message), E_UNEXPECTED);
    // The logon settings are at their defaults here, with extended MAPI off. The component refuses
    // the call before any session is asked.
    EXPECT_EQ(ErrorOf([&] { session.RegisterProp("n", 1, PT_LONG, false, {}); }),
              "ECvMAPIException: TCvMAPISession.RegisterProp is not supported by Simple MAPI!");
}

}  // namespace
}  // namespace corvane::test
