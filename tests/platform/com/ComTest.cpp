#include <sys/stat.h>

#include "platform/com/AutoObject.h"
#include "platform/com/LocalServer.h"
#include "platform/rtl/Application.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr TGUID cEvents = StringToGUID("{01234567-89AB-CDEF-0123-456789ABCDEF}");

class TSpeaker : public TAutoObject {
public:
    HRESULT Repeat(std::string_view word, int times, std::string& text) {
        return SafeCall([&] {
            if (times < 0)
                throw EOleException("Too few!", E_INVALIDARG);
            while (times-- > 0)
                text += word;
        });
    }
    HRESULT Get_Volume(int& volume) { return SafeAssign(volume, FVolume); }
    HRESULT Set_Volume(int volume) { return SafeAssign(FVolume, volume); }

    TConnectionPoint& Events = CreateConnectionPoint(cEvents);

private:
    std::span<const TAutoMember> AutoMembers() const override {
        static constexpr TAutoMember cMembers[] = {
            AutoMethod<&TSpeaker::Repeat>("Repeat"),
            AutoProperty<&TSpeaker::Get_Volume, &TSpeaker::Set_Volume>("Volume")};
        return cMembers;
    }

    int FVolume = 0;
};

struct TSink : TComponentDispatch {
    HRESULT Invoke(TDispID, std::span<const OleVariant>, OleVariant&) override { return SafeCall(OnEvent); }

    std::function<void()> OnEvent;
    int Cookie = 0;
};

TEST(Com, GuidsReadBack) {
    EXPECT_EQ(GUIDToString(cEvents), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
}

TEST(Com, LateBoundCallsConvertArgumentsAndCarryFailures) {
    const OleVariant speaker = MakeCom<TSpeaker>();
    EXPECT_EQ(speaker.Call("repeat", "ab", "3").As<std::string>(), "ababab");
    speaker.Call("Volume", 11);
    EXPECT_EQ(speaker.Call("Volume").As<int>(), 11);

    EXPECT_EQ(ErrorOf([&] { speaker.Call("Repeat", "a", -1); }), "EOleException: Too few!");
    EXPECT_EQ(SafeCall([&] { speaker.Call("Repeat", "a", -1); }), E_INVALIDARG);
    EXPECT_EQ(SafeCall([&] { speaker.Call("Shout"); }), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(SafeCall([&] { speaker.Call("Repeat", "a"); }), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(SafeCall([&] { speaker.Call("Repeat", "a", "many"); }), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(SafeCall([&] { OleVariant(5).Call("Repeat"); }), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(SafeCall([&] { OleVariant(TComPtr<IDispatch>()).Call("Repeat"); }), E_POINTER);
}

TEST(Com, AFailureNeverTakesTheTextOfAnother) {
    SetErrorInfo(E_INVALIDARG, "Stale");
    EXPECT_EQ(ErrorOf([] { OleCheck(E_FAIL); }), "EOleException: OLE error 80004005.");
}

TEST(Com, SinksMayFailAndDisconnectEachOtherDuringAnEvent) {
    const auto speaker = MakeCom<TSpeaker>();
    std::vector<std::string> log;
    Application().OnException = [&](const std::exception& error) { log.emplace_back(error.what()); };
    TSink first, second, third;
    first.OnEvent = [&] {
        CvInterfaceDisconnect(*speaker, cEvents, second.Cookie);
        throw Exception("failed");
    };
    second.OnEvent = [&] { log.emplace_back("second"); };
    third.OnEvent = [&] { log.emplace_back("third"); };
    for (TSink* sink : {&first, &second, &third})
        CvInterfaceConnect(*speaker, cEvents, *sink, sink->Cookie);

    speaker->Events.Broadcast(1);
    CvDisableSilentServerExceptions();
    speaker->Events.Broadcast(1);
    EXPECT_THAT(log, ElementsAre("third", "failed", "third"));

    EXPECT_EQ(SafeCall([&] { CvInterfaceConnect(*speaker, IDispatch::IID, second, second.Cookie); }),
              CONNECT_E_NOCONNECTION);
    for (TSink* sink : {&first, &third})
        CvInterfaceDisconnect(*speaker, cEvents, sink->Cookie);
    Application().OnException = nullptr;
}

TEST(Com, AServerThatIsMissingOrEndsAtOnceGivesAnError) {
    EXPECT_THAT(ErrorOf([] { CoStartLocalServer("/no/such/server"); }), HasSubstr("could not be started"));
    EXPECT_EQ(SafeCall([] { OleVariant(CoStartLocalServer("/bin/true")).Call("Anything"); }), RPC_E_DISCONNECTED);
}

TEST(Com, APeerThatClaimsMoreThanAPacketMayHoldIsCutOff) {
    // It answers with a reply of 1 GiB, and then sends nothing until the client lets go.
    const TTempDir folder;
    const std::string server =
        folder.Write("server", "#!/bin/sh\nprintf '\\000\\000\\000\\100\\000\\000\\000\\000' >&3\n"
                               "exec cat <&3 >/dev/null\n");
    ASSERT_EQ(chmod(server.c_str(), 0700), 0);
    EXPECT_EQ(SafeCall([&] { OleVariant(CoStartLocalServer(server)).Call("Anything"); }), RPC_E_DISCONNECTED);
}

}  // namespace
}  // namespace corvane::test
