#include "fuzz/Shop.h"

#include "fuzz/Target.h"
#include "ipc/uCvAppServer.h"
#include "platform/common/Codings.h"
#include "platform/common/Crypto.h"
#include "platform/common/Logging.h"
#include "platform/xml/JSON.h"
#include "platform/xml/XMLParser.h"

namespace corvane::fuzz {
namespace {

enum TColour : std::uint8_t { Red, Green, Blue };

void Describe(TCvTypeBuilder<TColour>& type) {
    type.Value("Red", Red).Value("Green", Green).Value("Blue", Blue);
}

struct TLine {
    std::uint8_t Count = 0;
    std::optional<double> Price;
    std::array<std::int64_t, 2> Size{};
    TCvSet<TColour> Colours;

    static void Describe(TCvTypeBuilder<TLine>& type) {
        type.Field("Count", &TLine::Count);
        type.Field("Price", &TLine::Price);
        type.Field("Size", &TLine::Size);
        type.Field("Colours", &TLine::Colours);
    }
};

struct TOrder : TObject {
    std::string Customer;
    TDateTime Due;
    Variant Note;
    TLine First;
    std::vector<TLine> Lines;
    std::shared_ptr<TOrder> Next;
    std::shared_ptr<TStream> Scan;

    static void Describe(TCvTypeBuilder<TOrder, TObject>& type) {
        type.Property("Customer", &TOrder::Customer);
        type.Property("Due", &TOrder::Due);
        type.Property("Note", &TOrder::Note);
        type.Property("First", &TOrder::First);
        type.Property("Lines", &TOrder::Lines);
        type.Property("Next", &TOrder::Next);
        type.Property("Scan", &TOrder::Scan);
    }
};

struct TRushOrder : TOrder {
    bool Paid = false;

    static void Describe(TCvTypeBuilder<TRushOrder, TOrder>& type) { type.Property("Paid", &TRushOrder::Paid); }
};

class TShopModule : public TDataModule {
public:
    void Simple(int&, float&, bool&, std::string&, char&, TDateTime&, TColour&) {}
    std::shared_ptr<TOrder> UpdateOrder(std::shared_ptr<TOrder> order) { return order; }
    std::vector<TLine> Lines(std::vector<TLine> lines, TCvSet<TColour>) { return lines; }
    TValue Any(TValue value, Variant&, const std::shared_ptr<TOrder>&) { return value; }
    std::string Upload(TStream& data, const TCvSessionHeader& header) { return header.UserName + data.ReadAll(); }
    std::string Audit() { return Secret; }

    static void Describe(TCvTypeBuilder<TShopModule, TDataModule>& type) {
        type.Published("Simple", &TShopModule::Simple, "i", "f", "b", "s", "c", "d", "e");
        type.Published("UpdateOrder", &TShopModule::UpdateOrder, "order");
        type.Published("Lines", &TShopModule::Lines, "lines", "colours");
        type.Published("Any", &TShopModule::Any, "value", "variant", "object");
        type.Published("Upload", &TShopModule::Upload, "data", "header");
        type.Published("Audit", &TShopModule::Audit).With(CvInvokableMethod(invAuthenticated, false));
        type.Public("GetAudit", &TShopModule::Audit);
    }

    /// Random, and compared by its hash, or the fuzzer would learn it and have it echoed.
    const std::string Secret = CvHexEncode(CvRandomBytes(12));
};

class TIgnoringHandler final : public TCvXMLHandler {
    void StartElement(std::string_view, std::span<const TCvXMLAttribute>) override {}
    void Characters(std::string_view) override {}
    void EndElement(std::string_view) override {}
};

/// Why the body is not what the content type says; empty when it is.
std::string FaultOf(const TReply& reply) try {
    const std::string_view type = Cut(reply.Header("Content-Type"), ";").Before;
    TIgnoringHandler handler;
    if (type == "application/json")
        TCvJSONValue::Parse(reply.Body);
    else if ((type == "text/xml" || type == "application/xml") && !Contains(reply.Body, "<cross-domain-policy>"))
        CvParseXML(reply.Body, handler);
    return {};
} catch (const Exception& error) {
    // A reply may wrap a value that was nested as deeply as a request can be.
    return ContainsText(error.what(), "deep") ? "" : error.what();
}

}  // namespace

struct TShop::TParts {
    TShopModule Module;
    TCvAppServer Server;
    TCvAppServerSessionManager Sessions{&Server};
    /// What a call has raised that only a programming error explains.
    TCvThreadSafeObject<std::string> Blunder;
};

TShop::TShop() : FParts(std::make_unique<TParts>()) {
    auto& [module, server, sessions, blunder] = *FParts;
    Site.Write("secret", module.Secret);
    Site.Write("www/private/.access", "[Authentication]\nRequire=valid-user\n;" + module.Secret);
    Site.Write("www/private/index.html", module.Secret);
    Site.Write("www/shop/index.html", "<!-- Top -->menu<!-- Bottom -->");

    const auto watch = [parts = FParts.get()](const std::exception& error) {
        if (!dynamic_cast<const Exception*>(&error) || dynamic_cast<const EAssertionFailed*>(&error))
            *parts->Blunder.Lock() = Concat(ClassNameOf(error), ": ", error.what());
    };
    RegisterClass<TRushOrder>();
    RegisterAppServerModule(module, "Shop").OnError = [watch](auto&, auto, auto, auto& error) { watch(error); };
    server.OnException = [watch](auto& error, auto&) { watch(error); };
    TCvLogger::Root().SetLevel(llAll);
    server.SetBindings({Site.Url()});
    server.SetWebServerRootDir(Site.Path("www"));
    server.SetSessionManager(&sessions);
    server.SetActive(true);
}

TShop::~TShop() {
    FParts->Server.SetActive(false);
}

TReply TShop::Ask(std::string_view methodAndTarget, std::string_view headers, std::string_view body) {
    TReply reply = Site.Ask(methodAndTarget, headers, body);
    const std::string blunder = std::exchange(*FParts->Blunder.Lock(), {});
    Require(blunder.empty(), "bad input raises an exception of our own", blunder);
    const std::string fault = reply.Body.empty() ? "" : FaultOf(reply);
    Require(fault.empty(), "a reply is well-formed", Concat(fault, "\n", reply.Body));

    const std::string_view secret = FParts->Module.Secret;
    const std::hash<std::string_view> hash;
    for (std::string_view rest = reply.Body; rest.size() >= secret.size(); rest.remove_prefix(1))
        Require(hash(rest.substr(0, secret.size())) != hash(secret), "secrets stay secret", reply.Body);
    return reply;
}

std::string AsTarget(std::string_view text) {
    std::string target;
    for (const char& c : text)
        target += c >= 0 && (c <= ' ' || c == 0x7F) ? "%" + CvHexEncode({&c, 1}) : std::string(1, c);
    return target;
}

}  // namespace corvane::fuzz
