/*
 * Reads components from form text and writes them back, using small described types that cover the
 * kinds of property a form can hold. The Describe functions decide what is written: a value equal
 * to its default is left out, and one marked as not stored is read only. Most tests feed text to
 * ReadComponentText and compare the component, the error or the output of WriteComponentText. The
 * text in cForm is exactly what the writer produces, so it serves as both input and expected
 * output.
 */
#include "platform/rtl/FormStreaming.h"

#include "platform/rtl/Strings.h"
#include "platform/rtl/Text.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

enum TDay : std::uint8_t { Monday, Friday };
void Describe(TCvTypeBuilder<TDay>& type) {
    type.Value("Monday", Monday).Value("Friday", Friday);
}

struct TRange {
    int Start = 0;
    int End = 0;

    static void Describe(TCvTypeBuilder<TRange>& type) {
        type.Field("Start", &TRange::Start).Default(0);
        type.Field("End", &TRange::End).Default(0);
    }
};

struct TLogin : TPersistent {
    std::string UserName;
    std::string Password;
    TLogin* Fallback = nullptr;

    static void Describe(TCvTypeBuilder<TLogin, TPersistent>& type) {
        type.Property("UserName", &TLogin::UserName).Default("");
        // Reading still accepts the property; only writing skips it.
        type.Property("Password", &TLogin::Password).NotStored();
        type.Property("Fallback", &TLogin::Fallback);
    }
};

struct TJob : TComponent {
    using TComponent::TComponent;

    int GetLoads() const { return Loads; }
    // Records the peer's port at the moment of the call, which shows whether the other objects had
    // their values by then.
    void Loaded() override {
        ++Loads;
        PeerPortWhenLoaded = Peer ? Peer->Port : 0;
    }

    std::uint16_t Port = 80;
    TCvSet<TDay> Days;
    TLogin Login;
    TStringList Hosts;
    TRange Window;
    std::vector<TRange> Pauses;
    std::vector<Variant> Extras;
    // The initial value equals the default given in Describe, so an empty Limit differs from it
    // and has to be written as nil.
    std::optional<double> Limit = 1;
    TJob* Peer = nullptr;
    int Loads = 0;
    int PeerPortWhenLoaded = 0;

    static void Describe(TCvTypeBuilder<TJob, TComponent>& type) {
        type.Property("Port", &TJob::Port).Default(80);
        type.Property("Days", &TJob::Days).Default({});
        type.Property("Login", &TJob::Login);
        type.Property("Hosts", &TJob::Hosts);
        type.Property("Window", &TJob::Window);
        type.Property("Pauses", &TJob::Pauses).Default({});
        type.Property("Extras", &TJob::Extras).Default({});
        type.Property("Limit", &TJob::Limit).Default(1);
        type.Property("Peer", &TJob::Peer);
        // With a getter and no setter, the property is refused when a text tries to assign it.
        type.Property("Loads", &TJob::GetLoads);
    }
};

// Any change here must keep the writer's own order, indentation and omissions. Peer names an
// object that appears only further down, so references can be resolved only after the objects
// exist. Inner lists its empty Hosts because that property has no default to be compared with.
constexpr std::string_view cForm = R"(object Main: TJob
  Days = [Monday,Friday]
  Login.UserName = '''é'''#13#10'x'
  Hosts.Strings = (
    'a'
    '')
  Window.End = -5
  Pauses = (
    item
      End = 2
    end)
  Extras = (
    '1'
    1
    1.0
    true
    Null
    2024-05-17T09:30:00)
  Limit = nil
  Peer = Child.Inner
  object Child: TDataModule
    object Inner: TJob
      Port = 81
      Hosts.Strings = ()
      Peer = Main
    end
  end
end
)";

TEST(FormStreaming, ReadsAndWritesTheSameText) {
    RegisterClass<TDataModule>();
    TJob job;
    // A component without a name belongs to the job but must not show up in the written text.
    const TComponent nameless(&job);
    ReadComponentText(cForm, job);
    EXPECT_EQ(job.Login.UserName, "'é'\r\nx");
    EXPECT_EQ(job.Pauses.at(0).End, 2);
    EXPECT_THAT(job.Extras,
                testing::ElementsAre("1", 1, 1.0, true, Variant::Null(), EncodeDateTime({2024, 5, 17, 9, 30})));
    ASSERT_NE(job.Peer, nullptr);
    EXPECT_EQ(job.Peer->Peer, &job);
    // The value 81 proves that the reference was resolved and Inner's port was read before Loaded
    // ran; an Inner not yet filled would give 80.
    EXPECT_EQ(job.PeerPortWhenLoaded, 81);
    EXPECT_EQ(job.Peer->Loads, 1);
    EXPECT_EQ(WriteComponentText(job), cForm);

    // Child and Inner exist from the first reading and are found by name, so they are neither
    // duplicated nor reported as clashing.
    ReadComponentText(cForm, job);
    EXPECT_EQ(WriteComponentText(job), cForm) << "components that exist are reused";
}

TEST(FormStreaming, APasswordIsReadButNeverWritten) {
    TJob job;
    // Keywords, class and property names are accepted in any case, the name of the object may be
    // missing, and line breaks are not needed.
    ReadComponentText("OBJECT tjob login.password='secret' END", job);
    EXPECT_EQ(job.Login.Password, "secret");
    EXPECT_EQ(WriteComponentText(job), "object TJob\n  Hosts.Strings = ()\nend\n");
}

TEST(FormStreaming, AnErrorNamesItsLineAndLeavesNothingHalfLoaded) {
    // Each entry is placed on the third line of a form and paired with a part of the expected
    // message. 65536 is one more than the port's type can hold, and 55296 is the first surrogate
    // code, which is no character by itself. The last three nest 100,000 levels deep through
    // lists, objects and dotted names, and must end in an error rather than exhaust the stack.
    const std::pair<std::string, std::string_view> cases[] = {
        {"Port = 65536", "Cannot read \"Port\""},
        {"Days = [Sunday]", "\"Sunday\""},
        {"Days = [Monday Friday]", "\",\" or \"]\" is expected"},
        {"Login.UserName = ann", "is expected"},
        {"Login.UserName = 'ann", "closing quote"},
        {"Login.UserName = #55296", "character code"},
        {"Login.Missing = 1", "no property \"Missing\""},
        {"Login.Fallback.UserName = ''", "holds no object"},
        {"Pauses = (item End = x end)", "Cannot read \"End\""},
        {"Loads = 1", "cannot be written"},
        {"Peer = Nobody", "\"Nobody\""},
        {"Peer = Made", "TJob"},
        {"object X: TUnknown end", "TUnknown"},
        {"object X: TLogin end", "no component"},
        {"object Made: TDataModule end", "already exists"},
        {"end end", "end of the text"},
        {"Pauses = " + std::string(100'000, '('), "too deeply"},
        {ReplaceAll(std::string(100'000, 'x'), "x", "object TJob "), "too deeply"},
        {ReplaceAll(std::string(100'000, 'x'), "x", "Peer.") + "Port = 1", "too deeply"},
    };
    for (const auto& [line, message] : cases) {
        TJob job;
        // The first two lines create a component named Made before the faulty line is reached, so
        // there is something to undo, and to refer to with the wrong type.
        const std::string text = "object TJob\n object Made: TDataModule end\n" + line + "\nend";
        EXPECT_THAT(ErrorOf([&] { ReadComponentText(text, job); }),
                    testing::AllOf(StartsWith("EReadError: Line 3: "), HasSubstr(message)));
        // Made is gone again, the state flags set for loading are cleared, and Loaded was not
        // called.
        EXPECT_TRUE(job.GetComponents().empty() && job.GetComponentState().IsEmpty() && job.Loads == 0) << message;
    }
    TDataModule other;
    EXPECT_THAT(ErrorOf([&] { ReadComponentText(cForm, other); }), HasSubstr("is no TJob"));
}

TEST(FormStreaming, TextThatIsCutOffAnywhereIsRefused) {
    // The loop stops at "en" of the final "end". One character more would give a complete text
    // that lacks just the last line break, which is valid.
    for (size_t size = 0; size < cForm.size() - 1; ++size) {
        TJob job;
        EXPECT_THROW(ReadComponentText(cForm.substr(0, size), job), EReadError) << size;
    }
}

TEST(FormStreaming, AnObjectThatContainsItselfIsRefused) {
    TJob job;
    // Fallback is written as a nested object, so following this pointer would never come to an
    // end.
    job.Login.Fallback = &job.Login;
    EXPECT_THROW(WriteComponentText(job), EInvalidArgument);
}

}  // namespace
}  // namespace corvane::test
