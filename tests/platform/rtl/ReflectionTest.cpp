/*
 * Describes a small set of shop types and then uses them purely through their type information:
 * calling methods, reading and writing members, converting text and creating objects by name.
 * TValue carries arguments and results, and several tests check whether it owns, copies or only
 * borrows what it holds. Describing a type also makes the types its members mention known.
 * Registered types stay known for the whole process, which is why tests that look types up by name
 * first register TTill themselves.
 */
#include "platform/rtl/Reflection.h"

#include <thread>

#include "platform/rtl/Streams.h"
#include "tests/support/Support.h"

namespace shop {

using namespace corvane;

// Starts at 1 and skips 3 and 4, so that zero and the gaps can be tested as invalid numbers.
enum class TSize : std::uint8_t { Small = 1, Medium, Large = 5 };

void Describe(TCvTypeBuilder<TSize>& type) {
    // The order here differs from the numeric one on purpose for the tests: sets are still written
    // by value, as in "[Small,Large]".
    type.Value("Large", TSize::Large).Value("Small", TSize::Small).Value("Medium", TSize::Medium);
}

// Contains a list of its own type, so its description needs the type while that is still being
// built.
struct TNode {
    std::string Label;
    std::vector<TNode> Children;
    std::array<int, 2> Span{};
    std::optional<double> Weight;

    static void Describe(TCvTypeBuilder<TNode>& type) {
        type.Field("Label", &TNode::Label);
        type.Field("Children", &TNode::Children);
        type.Field("Span", &TNode::Span);
        type.Field("Weight", &TNode::Weight);
    }
};

struct TNote : TCustomAttribute {
    explicit TNote(std::string text) : Text(std::move(text)) {}
    std::string Text;
};

class TItem : public TObject {
public:
    TItem() { ++Alive; }
    ~TItem() override { --Alive; }

    std::string Title;
    // Counts live objects, which lets the tests see when a TValue frees what it holds.
    static inline int Alive = 0;

    static void Describe(TCvTypeBuilder<TItem, TObject>& type) { type.Property("Title", &TItem::Title); }
};

// Known to the type system only because a parameter of TTill::Mention uses it.
struct TOnlyMentioned {
    static void Describe(TCvTypeBuilder<TOnlyMentioned>&) {}
};

class TTill : public TDataModule {
public:
    using TDataModule::TDataModule;

    int DivMod(int a, int& b, int& remainder) const {
        // The remainder must be taken first, since the next line sets b to 0. For 17 and 5 this
        // gives 2, then returns 3.
        remainder = a % b;
        return a / std::exchange(b, 0);
    }
    int Twice(int a) { return 2 * a; }
    std::string Twice(std::string_view text) { return std::string(text) + std::string(text); }
    virtual std::string Kind() const { return "till"; }
    std::unique_ptr<TItem> Make() { return std::make_unique<TItem>(); }
    TItem* Lend() { return &Sample; }
    void Swap(const TItem& old, std::shared_ptr<TItem>& fresh) { (fresh = Make())->Title = old.Title; }
    void Mention(const std::vector<TOnlyMentioned>&) {}
    int GetLimit() const { return FLimit; }
    // Caps the value at 100, so a test can tell that a write went through the setter and not
    // straight to the field.
    void SetLimit(int limit) { FLimit = std::min(limit, 100); }

    TItem Sample;
    std::function<void(int, const std::string&)> OnSale;

    static void Describe(TCvTypeBuilder<TTill, TDataModule>& type) {
        // Out marks an argument whose incoming value does not matter. The unmarked reference b is
        // both read and written back.
        type.Published("DivMod", &TTill::DivMod, "a", "b", Out("remainder")).With(TNote("first"), TNote("second"));
        type.Published("Twice", Overload<int(int)>(&TTill::Twice), "a");
        type.Public("Twice", Overload<std::string(std::string_view)>(&TTill::Twice), "text");
        type.Published("Kind", &TTill::Kind);
        type.Published("Make", &TTill::Make);
        type.Published("Lend", &TTill::Lend);
        type.Published("Swap", &TTill::Swap, "old", Out("fresh"));
        type.Published("Mention", &TTill::Mention, "list");
        // The default matches the initial value of FLimit; the two have to change together.
        type.Property("Limit", &TTill::GetLimit, &TTill::SetLimit).Default(10);
        type.Property("Sample", &TTill::Sample);
        type.Event("OnSale", &TTill::OnSale, "amount", "buyer");
    }

private:
    int FLimit = 10;
};

// Has no Describe of its own and inherits the one that takes a builder for TTill, so until it is
// registered it is seen as a TTill.
class TKiosk : public TTill {
public:
    std::string Kind() const override { return "kiosk"; }
};

}  // namespace shop

namespace corvane::test {
namespace {

using namespace shop;
using testing::ElementsAre;
using testing::StartsWith;

TValue Call(TTill& till, std::string_view name, std::vector<TValue>& arguments) {
    return TypeOf<TTill>().GetMethod(name)->Invoke(till, arguments);
}

TEST(Reflection, CallsAMethodByNameAndWritesBackVarAndOutArguments) {
    TTill till;
    // A 64-bit 17 is accepted for an int parameter because the value fits, and the out argument
    // may start empty.
    std::vector<TValue> arguments{std::int64_t{17}, 5, TValue()};
    EXPECT_EQ(Call(till, "divmod", arguments).As<int>(), 3);
    EXPECT_EQ(arguments[1].As<int>(), 0);
    EXPECT_EQ(arguments[2].As<int>(), 2);

    // Text is not converted to a number in a call, even when it looks like one.
    arguments = {"17", 5, 0};
    EXPECT_THAT(ErrorOf([&] { Call(till, "DivMod", arguments); }), StartsWith("EInvalidCast"));
    // Two arguments are missing, which is reported in the same way as a wrong type.
    arguments = {17};
    EXPECT_THAT(ErrorOf([&] { Call(till, "DivMod", arguments); }), StartsWith("EInvalidCast"));
    TItem stranger;
    EXPECT_THROW(TypeOf<TTill>().GetMethod("Kind")->Invoke(stranger, {}), EInvalidCast);
}

TEST(Reflection, DescribesMembers) {
    const TCvTypeInfo& type = TypeOf<TTill>();
    EXPECT_EQ(type.GetQualifiedName(), "shop.TTill");
    EXPECT_EQ(type.GetMethod("DivMod")->ToString(), "Integer DivMod(Integer a, Integer& b, out Integer& remainder)");
    EXPECT_EQ(type.GetMethod("DivMod")->FindAttributes<TNote>().back()->Text, "second");
    ASSERT_EQ(type.GetMethods("TWICE").size(), 2U);
    EXPECT_EQ(type.GetMethods("Twice")[1]->GetVisibility(), mvPublic);
    EXPECT_EQ(type.GetMethod("Kind")->GetCode(), TMethodCode(&TTill::Kind));
    EXPECT_TRUE(type.GetMethod("Kind")->IsVirtual());
    EXPECT_FALSE(type.GetMethod("Make")->IsVirtual());

    const TRttiProperty& event = *type.GetProperty("OnSale");
    // An event is listed among the properties but cannot be read, and it is absent from the data
    // members below.
    EXPECT_FALSE(event.IsReadable());
    EXPECT_EQ(event.ToString(), "event OnSale(Integer amount, const string& buyer)");

    std::vector<std::string> members;
    for (const TRttiProperty* member : type.GetDataMembers())
        members.push_back(member->GetParent().GetName() + "." + member->GetName());
    // Members of ancestors come before those of the class itself.
    EXPECT_THAT(members, ElementsAre("TComponent.Name", "TComponent.Tag", "TTill.Limit", "TTill.Sample"));
}

TEST(Reflection, AnUndescribedDescendantHasItsAncestorsMembers) {
    RegisterClass<TTill>();
    TKiosk kiosk;
    // ClassInfo gives the nearest type that is known, while ClassName already gives the real
    // class.
    EXPECT_EQ(&kiosk.ClassInfo(), &TypeOf<TTill>());
    EXPECT_EQ(kiosk.ClassName(), "TKiosk");

    EXPECT_EQ(RegisterClass<TKiosk>().GetBaseType(), &TypeOf<TTill>());
    // Registration takes effect for objects that already exist.
    EXPECT_EQ(&kiosk.ClassInfo(), &TypeOf<TKiosk>());
    EXPECT_EQ(kiosk.ClassInfo().GetMethod("Kind")->Invoke(kiosk, {}).AsString(), "kiosk");
}

TEST(Reflection, AValueOwnsOnlyWhatASmartPointerOwned) {
    TTill till;
    std::vector<TValue> arguments;
    {
        const TValue made = Call(till, "Make", arguments);
        const TValue lent = Call(till, "Lend", arguments);
        EXPECT_EQ(lent.As<TItem*>(), &till.Sample);
        // The two are the till's Sample and the item from Make. The lent value only points at
        // Sample, so when the block ends just the made item is freed and one remains.
        EXPECT_EQ(TItem::Alive, 2);
    }
    EXPECT_EQ(TItem::Alive, 1);

    till.Sample.Title = "pen";
    arguments = {till.Sample, TValue()};
    Call(till, "Swap", arguments);
    EXPECT_EQ(arguments[1].As<TItem*>()->Title, "pen");
    // Sample and the new item, which the second argument now keeps alive.
    EXPECT_EQ(TItem::Alive, 2);
    // Replacing the arguments frees that item. An empty value cannot stand for the reference
    // parameter "old", so the call is refused before Swap runs and nothing new is created.
    arguments = {TValue(), TValue()};
    EXPECT_THROW(Call(till, "Swap", arguments), EInvalidCast);
    EXPECT_EQ(TItem::Alive, 1);
}

TEST(Reflection, ReadsAndWritesPropertiesFieldsAndElements) {
    TTill till;
    const TCvTypeInfo& type = TypeOf<TTill>();
    // The setter reduces 500 to 100.
    type.GetProperty("Limit")->SetValue(till, 500);
    EXPECT_EQ(type.GetProperty("Limit")->GetValue(till).As<int>(), 100);
    EXPECT_EQ(type.GetProperty("Sample")->GetValue(till).AsObject(), &till.Sample);
    EXPECT_THROW(type.GetProperty("Sample")->SetValue(till, TValue()), EPropReadOnly);

    const TNode original{"root", {{"leaf"}}, {1, 2}, 0.5};
    const TRttiField& children = *TypeOf<TNode>().GetDataMember("children");
    // Borrow refers to the constant original without copying it, so each later write has to make a
    // copy first.
    TValue node = TValue::Borrow(TypeOf<TNode>(), &original);
    TValue list = children.PeekValue(node);
    // Peeking copies nothing either: the list still points at the vector inside the original.
    EXPECT_EQ(list.GetData(), &original.Children);
    // The append gives the list a vector of its own, and SetValue then does the same for the node,
    // which is why the original keeps its single child.
    list.AppendArrayElement(list.PeekArrayElement(0));
    children.SetValue(node, list);
    // The integer 2 is converted for the optional double.
    TypeOf<TNode>().GetDataMember("Weight")->SetValue(node, 2);

    EXPECT_EQ(node.As<TNode>().Children.at(1).Label, "leaf");
    EXPECT_EQ(node.As<TNode>().Weight, 2.0);
    EXPECT_EQ(original.Children.size(), 1U) << "what was only borrowed has been changed";
    EXPECT_EQ(children.GetOffset(), offsetof(TNode, Children));
}

TEST(Reflection, ConvertsSimpleValuesToTextAndBack) {
    // The refused numbers lie just outside their type, such as 256 for eight bits, or would become
    // infinite, such as 1e999. In a set, each bit stands for the value of that number: 6 has bits
    // 1 and 2, which are Small and Medium, whereas 1 has only bit 0, which no TSize uses.
    const struct {
        const TCvTypeInfo& Type;
        std::string_view Text;
        std::string_view Result;  // empty when the text is refused
    } cases[] = {
        {TypeOf<int>(), " -42 ", "-42"},
        {TypeOf<int>(), "2147483648", ""},
        {TypeOf<int>(), "1.5", ""},
        {TypeOf<std::uint8_t>(), "256", ""},
        {TypeOf<std::uint32_t>(), "-1", ""},
        {TypeOf<std::uint64_t>(), "18446744073709551615", "18446744073709551615"},
        {TypeOf<double>(), "0.30000000000000004", "0.30000000000000004"},
        {TypeOf<double>(), "1e999", ""},
        {TypeOf<float>(), "3.4028235e38", "3.4028235e+38"},
        {TypeOf<float>(), "1e39", ""},
        {TypeOf<bool>(), "TRUE", "true"},
        {TypeOf<bool>(), "2", ""},
        {TypeOf<TDateTime>(), "2024-02-29T23:59:59.25", "2024-02-29T23:59:59.250"},
        {TypeOf<TSize>(), "medium", "Medium"},
        {TypeOf<TSize>(), "5", "Large"},
        {TypeOf<TSize>(), "3", ""},
        {TypeOf<TCvSet<TSize>>(), "[large, small]", "[Small,Large]"},
        {TypeOf<TCvSet<TSize>>(), "6", "[Small,Medium]"},
        {TypeOf<TCvSet<TSize>>(), "1", ""},
        {TypeOf<std::optional<int>>(), "7", "7"},
        {TypeOf<TNode>(), "1", ""},
    };
    for (const auto& [type, text, result] : cases) {
        SCOPED_TRACE(type.GetName() + " " + std::string(text));
        if (result.empty())
            EXPECT_THROW(TValue::FromString(type, text), EConvertError);
        else
            EXPECT_EQ(TValue::FromString(type, text).ToString(), result);
    }
    // Zero is not a value of TSize, so an empty one becomes Small instead.
    EXPECT_EQ(TValue::Empty(TypeOf<TSize>()).As<TSize>(), TSize::Small);
    EXPECT_EQ(TValue(Variant(7)).As<double>(), 7.0);
    EXPECT_THROW(TValue(300).As<std::uint8_t>(), EInvalidCast);
}

TEST(Reflection, FindsAndCreatesTypesByName) {
    RegisterClass<TTill>();
    // Nothing here registers this type directly; it became known along with TTill.
    EXPECT_NE(TCvTypes::FindTypeInfo("TOnlyMentioned"), nullptr);
    EXPECT_EQ(&TCvTypes::GetTypeInfo("ArrayOfTOnlyMentioned"), &TypeOf<std::vector<TOnlyMentioned>>());
    EXPECT_EQ(&TCvTypes::GetTypeInfo("int"), &TypeOf<int>());
    EXPECT_THROW(TCvTypes::GetTypeInfo("TNobody"), ECvTypeNotFound);

    EXPECT_NE(TCvTypes::GetTypeInfo("shop.TItem").CreateInstance().As<TItem*>(), nullptr);
    // A till needs an owner, so it can be made only through CreateComponent, as below.
    EXPECT_THROW(TypeOf<TTill>().CreateInstance(), ENotSupportedException);
    EXPECT_THROW(TypeOf<TStream>().CreateInstance(), ENotSupportedException);
    TComponent owner;
    // The new component belongs to owner, which frees it at the end of the test.
    EXPECT_EQ(TCvTypes::GetTypeInfo("TTill").CreateComponent(owner).GetOwner(), &owner);
}

TEST(Reflection, ManyThreadsMayBeTheFirstToUseAType) {
    std::vector<std::jthread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] {
            // The smart pointer that Make returns is described by the type it points to.
            EXPECT_EQ(TypeOf<TKiosk>().GetMethod("Make")->GetReturnType(), &TypeOf<TItem>());
            EXPECT_NE(TCvTypes::FindTypeInfo("TOnlyMentioned"), nullptr);
        });
}

}  // namespace
}  // namespace corvane::test
