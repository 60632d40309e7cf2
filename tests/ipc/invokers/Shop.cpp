/*
 * Implements the longer methods of the test module and registers its members and data types for
 * the invokers. A request can only name what a Describe function lists, and the strings given
 * there, not the C++ names, are what callers use. Whether a member is Published or Public, and
 * which attributes With adds, decides who may call it. The invoker tests expect these exact
 * combinations.
 */
#include "tests/ipc/invokers/Shop.h"

#include <numeric>

#include "platform/rtl/Reflection.h"

namespace corvane::test {

void Describe(TCvTypeBuilder<TState>& type) {
    type.Value("Open", Open).Value("Shipped", Shipped).Value("Cancelled", Cancelled);
}

void TOrder::Describe(TCvTypeBuilder<TOrder>& type) {
    type.Field("Id", &TOrder::Id);
    type.Field("Customer", &TOrder::Customer);
    type.Field("State", &TOrder::State);
}

// Part makes an item nest, so one request can build a chain of items. Alive is left out and cannot
// be set by a request.
void TItem::Describe(TCvTypeBuilder<TItem, TObject>& type) {
    type.Property("Count", &TItem::Count);
    type.Property("Part", &TItem::Part);
}

void TGift::Describe(TCvTypeBuilder<TGift, TItem>& type) {
    type.Property("Note", &TGift::Note);
}

void TTenantHeader::Describe(TCvTypeBuilder<TTenantHeader, TCvInvokableMethodHeader>& type) {
    type.Property("Tenant", &TTenantHeader::Tenant);
}

// Runs for each TShop that a test creates, so the same classes are registered repeatedly. TGift is
// the derived class that requests name where a TItem is declared.
TShop::TShop() {
    RegisterClass<TShop>();
    RegisterClass<TGift>();
}

int TShop::DivMod(int a, int b, int& remainder) {
    remainder = a % b;
    return a / b;
}

// Follows the chain through Part and shows the actual class of each item: a TGift with count 1 and
// a TItem part with count 2 give "TGift1+TItem2". The item itself must not be null; Part may be.
std::string TShop::Inspect(TItem* item) {
    return item->ClassName() + std::to_string(item->Count) + (item->Part ? "+" + Inspect(item->Part) : "");
}

int TShop::Sum(const std::vector<int>& values) {
    return std::accumulate(values.begin(), values.end(), 0);
}

// The position is taken before ReadAll, since reading could move it.
std::string TShop::Upload(TStream& data) {
    const std::int64_t position = data.GetPosition();
    return data.ReadAll() + "@" + std::to_string(position);
}

std::shared_ptr<TStream> TShop::Download(std::string type, std::string& mimeType) {
    mimeType = std::move(type);
    return File;
}

// Returns the argument itself, without a copy or ownership, so whoever supplied the stream must
// keep it alive until the reply is read.
TStream* TShop::Lend(TStream& data, std::string& mimeType) {
    mimeType = "image/png";
    return &data;
}

std::shared_ptr<TItem> TShop::Export(std::string type, std::string& mimeType) {
    mimeType = std::move(type);
    return std::make_shared<TItem>();
}

void TNoted::Describe(TCvTypeBuilder<TNoted>& type) {
    type.Field("Note", &TNoted::Note);
}

void TShop::Describe(TCvTypeBuilder<TShop, TDataModule>& type) {
    type.Published("Add", &TShop::Add, "a", "b");
    type.Published("DivMod", &TShop::DivMod, "a", "b", Out("Remainder"));
    type.Published("Nothing", &TShop::Nothing);
    type.Published("Fail", &TShop::Fail, "item");
    // One template serves all these names; the type given to Echo is what differs, so each name
    // tests the way in and the way out for one type.
    type.Published("Text", &TShop::Echo<std::string>, "value");
    type.Published("Raw", &TShop::Echo<CvJSONString>, "value");
    type.Published("Markup", &TShop::Echo<CvXMLString>, "value");
    type.Published("State", &TShop::Echo<TState>, "value");
    type.Published("States", &TShop::Echo<TCvSet<TState>>, "value");
    type.Published("Order", &TShop::Echo<TOrder>, "value");
    type.Published("List", &TShop::Echo<std::vector<int>>, "value");
    type.Published("Date", &TShop::Echo<TDateTime>, "value");
    type.Published("Maybe", &TShop::Echo<std::optional<int>>, "value");
    type.Published("Bytes", &TShop::Echo<std::shared_ptr<TStream>>, "value");
    type.Published("Twice", &TShop::Twice, "text");
    type.Published("Inspect", &TShop::Inspect, "item");
    type.Published("Kind", &TShop::Kind, "value");
    type.Published("Mask", &TShop::Mask, "states");
    type.Published("Sum", &TShop::Sum, "values");
    type.Published("Tenant", &TShop::Tenant, "header");
    type.Published("Make", &TShop::Make, "really");
    type.Published("Upload", &TShop::Upload, "data");
    type.Published("UploadTwo", &TShop::UploadTwo, "a", "b");
    // This output parameter sets the type of the reply, unlike the Remainder of DivMod, which is a
    // value within the reply.
    type.Published("Download", &TShop::Download, "type", Out("mimeType"));
    type.Published("Lend", &TShop::Lend, "data", Out("mimeType"));
    type.Published("Export", &TShop::Export, "type", Out("mimeType"));
    type.Published("Opaque", &TShop::Opaque);
    type.Published("Adapted", &TShop::Adapted);
    type.Published("Keep", &TShop::Keep, "noted");

    // Nothing has no header parameter, so the attribute alone supplies the header class here.
    // Headless leaves the class out, and Initialize is expected to fail on it.
    type.Published("Tenanted", &TShop::Nothing).With(CvInvokableMethodHeader(TypeOf<TTenantHeader>(), shdIn));
    type.Published("Headless", &TShop::Nothing).With(CvInvokableMethodHeader(shdIn));
    type.Published("OnlySOAP", &TShop::Nothing).With(CvInvokableMethod({invSOAP}, false));
    type.Public("OnlyJSON", &TShop::Nothing).With(CvInvokableMethod({invJSON}, invAuthenticated, false));
    // Public without an attribute, and not the getter of a property, so no protocol may call it.
    type.Public("Hidden", &TShop::Nothing);

    type.Property("Level", &TShop::Level);
    type.Public("GetLevel", &TShop::GetLevel);
    type.Public("SetLevel", &TShop::SetLevel, "value").With(CvInvokableMethod({invREST}, false));
    // Price shares the field of Level but is limited to JSON and authenticated callers, which
    // shows that access belongs to the registered name and not to the data.
    type.Property("Price", &TShop::Level).With(CvInvokableMethod({invJSON}, invAuthenticated, false));
    type.Public("GetPrice", &TShop::GetLevel);
    type.Public("setPrice", &TShop::SetLevel, "value");
    type.Public("SetTag", &TShop::SetLevel, "value");
    type.Event("OnChange", &TShop::OnChange);

    for (const char* name :
         {"GetAll", "CreateAll", "SetAll", "UpdateAll", "DeleteAll", "PartialUpdateAll", "UpdateFew"})
        type.Published(name, &TShop::Nothing);
    // SetFew and UpdateLocked exist but may not be called. The first makes a REST update of "few"
    // move on to UpdateFew; the second has no such alternative and is refused.
    type.Public("SetFew", &TShop::Nothing);
    type.Public("UpdateLocked", &TShop::Nothing);
}

}  // namespace corvane::test
