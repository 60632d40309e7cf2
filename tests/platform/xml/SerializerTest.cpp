/*
 * Runs described types through the serializer and deserializer in JSON, XML and form encoding. The
 * Describe functions tell the reflection layer which members exist and what they are called, and
 * both directions work from that description. Sample gives a filled object for the exact-output
 * and round-trip tests. Further tests cover objects whose class is found by name, cycles, input
 * that does not fit, ownership of created objects, helpers registered for a class, and event
 * arguments.
 */
#include "platform/xml/Serializer.h"

#include "platform/common/Objects.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"
#include "platform/xml/Deserializer.h"
#include "tests/support/Support.h"

namespace corvane {
namespace {

using test::ErrorOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr TCvSerializeFormat cFormats[] = {sfJSON, sfXML, sfFormURLEncoded};

enum TColor : std::uint8_t { Red, Green, Blue };
void Describe(TCvTypeBuilder<TColor>& type) {
    type.Value("Red", Red).Value("Green", Green).Value("Blue", Blue);
}

struct TPoint {
    // The narrow type gives the refusal tests a near limit: 127 fits and 128 does not.
    std::int8_t X = 0;
    double Y = 9;

    bool operator==(const TPoint&) const = default;
    static void Describe(TCvTypeBuilder<TPoint>& type) {
        type.Field("X", &TPoint::X);
        // The hint replaces the member's name in the output, so Y is written as "height".
        type.Field("Y", &TPoint::Y).With(SerializerHint("height"));
    }
};

// Several defaults are not empty on purpose: a reader that skipped an empty title or palette would
// leave "untitled" and Red behind, and the round trip would fail.
struct TShape : TObject {
    std::string Title = "untitled";
    TPoint Origin;
    TColor Color = Red;
    TCvSet<TColor> Palette{Red};
    std::vector<TPoint> Path;
    std::array<bool, 2> Flags{};
    TDateTime Drawn;
    std::optional<int> Layer;

    static void Describe(TCvTypeBuilder<TShape, TObject>& type) {
        type.Property("Title", &TShape::Title);
        type.Property("Origin", &TShape::Origin);
        type.Property("Color", &TShape::Color);
        type.Property("Palette", &TShape::Palette);
        type.Property("Path", &TShape::Path);
        type.Property("Flags", &TShape::Flags);
        type.Property("Drawn", &TShape::Drawn);
        type.Property("Layer", &TShape::Layer);
    }
};

struct TNode : TObject {
    std::vector<std::shared_ptr<TNode>> Children;
    // A raw pointer that owns nothing, unlike Children; an object created for it while reading
    // needs another owner.
    TNode* Next = nullptr;

    static void Describe(TCvTypeBuilder<TNode, TObject>& type) {
        type.Property("Children", &TNode::Children);
        type.Property("Next", &TNode::Next);
    }
};

struct TLeaf : TNode {
    int Weight = 0;

    static void Describe(TCvTypeBuilder<TLeaf, TNode>& type) { type.Property("Weight", &TLeaf::Weight); }
};

// Gathers members whose declared type does not tell what they hold, so the text itself must carry
// the type or be kept as it is.
struct TBox {
    Variant Scalar;
    TValue Any;
    std::shared_ptr<TStream> Data;
    std::shared_ptr<TObject> Object;
    std::vector<CvJSONString> Raw;

    static void Describe(TCvTypeBuilder<TBox>& type) {
        type.Field("Scalar", &TBox::Scalar);
        type.Field("Any", &TBox::Any);
        type.Field("Data", &TBox::Data);
        type.Field("Object", &TBox::Object);
        type.Field("Raw", &TBox::Raw);
    }
};

TShape Sample() {
    TShape shape;
    shape.Title = "a<\"b\"&";
    shape.Origin = {-1, 0.1};
    shape.Color = Blue;
    shape.Palette = {Green, Blue};
    shape.Path = {{1, 2}};
    shape.Flags = {false, true};
    shape.Drawn = EncodeDateTime({2024, 5, 17, 9, 30, 0, 250});
    return shape;
}

TEST(Serializer, WritesTheDocumentedShapes) {
    // JSON puts the class name first, starts member names in lower case and writes the unset Layer
    // as null. XML keeps the names as described, leaves Layer out and names list items after their
    // type.
    EXPECT_EQ(CvSerialize(sfJSON, Sample()),
              R"({"className":"TShape","title":"a<\"b\"&","origin":{"className":"TPoint","x":-1,"height":0.1},)"
              R"("color":"Blue","palette":["Green","Blue"],"path":[{"className":"TPoint","x":1,"height":2}],)"
              R"("flags":[false,true],"drawn":"2024-05-17T09:30:00.250","layer":null})");
    EXPECT_EQ(CvSerialize(sfXML, Sample(), {.ExcludeNamespaces = true}),
              R"(<TShape><Title>a&lt;"b"&amp;</Title><Origin><X>-1</X><height>0.1</height></Origin><Color>Blue</Color>)"
              "<Palette><TColor>Green</TColor><TColor>Blue</TColor></Palette>"
              "<Path><TPoint><X>1</X><height>2</height></TPoint></Path>"
              "<Flags><boolean>false</boolean><boolean>true</boolean></Flags>"
              "<Drawn>2024-05-17T09:30:00.250</Drawn></TShape>");
    EXPECT_THAT(CvSerialize(sfXML, TPoint(), {.TargetNamespace = "urn:t"}),
                StartsWith("<TPoint xmlns=\"urn:t\" xmlns:xsd="));
    EXPECT_EQ(CvSerialize(sfFormURLEncoded, TPoint()), "x=0&height=9");
    // JSON has no number for infinity, so it is written as a string.
    EXPECT_EQ(CvSerialize(sfJSON, std::vector{1.0, std::numeric_limits<double>::infinity()}), R"([1,"INF"])");
    EXPECT_EQ(CvDeserialize<TColor>(sfXML, CvSerialize(sfXML, Green)), Green);
}

TEST(Serializer, RoundTripsADescribedClass) {
    TShape emptied;
    emptied.Title = "";
    emptied.Palette = {};
    emptied.Layer = 0;
    TShape spaced;
    // Text of nothing but white space must not be taken for layout, and the carriage return must
    // survive XML's line-end rules.
    spaced.Title = " \r\n";
    const auto fields = [](const TShape& s) {
        // Ties references to the members, as TShape has no comparison of its own. The temporary
        // object read below lives until the comparison is done.
        return std::tie(s.Title, s.Origin, s.Color, s.Palette, s.Path, s.Flags, s.Drawn, s.Layer);
    };
    for (const TShape& shape : {Sample(), emptied, spaced}) {
        for (const auto format : cFormats) {
            const std::string text = CvSerialize(format, shape);
            EXPECT_TRUE(fields(*CvDeserialize<std::shared_ptr<TShape>>(format, text)) == fields(shape)) << text;
        }
    }
}

TEST(Serializer, RoundTripsWhatHasNoFixedType) {
    // Without the registration the class name in the text could not be turned back into a TLeaf.
    RegisterClass<TLeaf>();
    const auto leaf = std::make_shared<TLeaf>();
    leaf->Weight = 3;
    // The null child must keep its place, so that the second one is still at index 1 after
    // reading.
    leaf->Children = {nullptr, std::make_shared<TLeaf>()};
    const TBox box{2.5, TPoint{4, 5}, std::make_shared<TMemoryStream>(std::string("\0\xff", 2)), leaf};
    for (const auto format : {sfJSON, sfXML}) {
        const auto read = CvDeserialize<TBox>(format, CvSerialize(format, box));
        EXPECT_EQ(read.Scalar, Variant(2.5));
        EXPECT_EQ(read.Any.As<TPoint>(), (TPoint{4, 5}));
        EXPECT_EQ(read.Data->ReadToEnd(), std::string("\0\xff", 2));
        // The cast to a reference throws if the object came back as another class.
        const auto& object = dynamic_cast<TLeaf&>(*read.Object);
        EXPECT_EQ(object.Weight, 3);
        EXPECT_THAT(object.Children, ::testing::ElementsAre(nullptr, ::testing::NotNull()));
        EXPECT_EQ(object.Children[1]->ClassName(), "TLeaf");
    }
    // The object is a TLeaf but the declared type is TNode, so Weight is left out. Next is null
    // and not written, which leaves the empty Children.
    EXPECT_EQ(CvSerialize(sfXML, std::shared_ptr<TNode>(std::make_shared<TLeaf>()),
                          {.ExcludeRoot = true, .DeclaredMembersOnly = true}),
              "<Children/>");
}

TEST(Serializer, PassesJSONStringsThrough) {
    // The unknown "x" holds a bracket and an escaped quote inside a string; skipping it must not
    // count these as structure. Items of "raw" keep their inner spacing and escapes, while the
    // spaces around them are dropped.
    auto box = CvDeserialize<TBox>(sfJSON, R"({"x": ["]\"", {}], "raw": [ {"a" : [1, "}\\"]} ,"\u00e9", null,1.0]})");
    EXPECT_THAT(box.Raw, ::testing::ElementsAre(R"({"a" : [1, "}\\"]})", R"("\u00e9")", "null", "1.0"));
    // "[1]" is valid JSON and is written unchanged; "[1" is not, so it becomes an ordinary quoted
    // string.
    box.Raw = {"[1]", "[1"};
    EXPECT_EQ(CvSerialize(sfJSON, box.Raw), R"([[1],"[1"])");
}

TEST(Serializer, RefusesACycle) {
    TNode node;
    node.Next = &node;
    for (const auto format : cFormats)
        EXPECT_THAT(ErrorOf([&] { CvSerialize(format, node); }), HasSubstr("refers to itself"));
    node.Next = nullptr;
    // With the cycle gone the same object must work again, so the failed runs may not leave it
    // marked as being written.
    EXPECT_NO_THROW(CvSerialize(sfJSON, node));
}

TEST(Deserializer, TakesOtherSpellingsAndSkipsWhatItDoesNotKnow) {
    TShape shape = Sample();
    // The title inside the unknown "new" must not reach the shape's own Title. "ORIGIN" matches
    // despite its case, and its missing height keeps the old 0.1. Palette 5 is binary 101, which
    // sets bits 0 and 2: Red and Blue.
    CvDeserializeInto(sfJSON, R"({"new":{"title":"x"},"ORIGIN":{"x":"7"},"color":{"asInt":1},"palette":5})", shape);
    EXPECT_EQ(shape.Title, Sample().Title);
    EXPECT_EQ(shape.Origin, (TPoint{7, 0.1}));
    EXPECT_EQ(shape.Color, Green);
    EXPECT_EQ(shape.Palette, (TCvSet{Red, Blue}));
}

TEST(Deserializer, RefusesWhatDoesNotFit) {
    // Among the limits: color 3 is one past Blue, palette 8 sets bit 3, which has no color, and
    // three flags do not fit an array of two.
    for (const char* json : {R"({"origin":{"x":128}})", R"({"origin":{"x":1.5}})", R"({"origin":{"height":1e999}})",
                             R"({"origin":5})", R"({"origin":[1]})", R"({"path":{"x":1}})", R"({"color":3})",
                             R"({"palette":8})", R"({"palette":[null,"Pink"]})", R"({"flags":[true,true,true]})",
                             R"({"drawn":"2024-02-30"})", R"({"layer":""})", "7"})
        EXPECT_THROW(CvDeserialize(sfJSON, json, TypeOf<TShape>()), EConvertError) << json;
    for (const char* xml : {"<s><Title><b/></Title></s>", "<s><Origin>5</Origin></s>", "<s><Color>Pink</Color></s>"})
        EXPECT_THROW(CvDeserialize(sfXML, xml, TypeOf<TShape>()), EConvertError) << xml;
    EXPECT_THROW(CvDeserialize(sfJSON, R"({"origin":{},"origin":{}})", TypeOf<TShape>()), ECvSerializeError);
    EXPECT_THROW(CvDeserialize(sfJSON, R"({"data":"*"})", TypeOf<TBox>()), EConvertError);
}

TEST(Deserializer, NeverCreatesAComponentOrAStreamByName) {
    for (const std::string name : {"TDataModule", "TMemoryStream", "TFileStream", "TUnknown"}) {
        const std::string object = R"({"className":")" + name + "\"}";
        // With no declared type to fall back on, the object is kept as its JSON text.
        EXPECT_EQ(CvDeserialize<TBox>(sfJSON, "{\"any\":" + object + "}").Any.AsString(), object);
        // Here the declared type decides, and the name in the text is ignored.
        EXPECT_EQ(CvDeserialize<std::shared_ptr<TNode>>(sfJSON, object)->ClassName(), "TNode");
    }
}

TEST(Deserializer, LeavesNoObjectWithoutAnOwner) {
    TNode node;
    // Next cannot own what would be created for it, so without a list to take the object the call
    // fails and Next stays null.
    EXPECT_THROW(CvDeserializeInto(sfJSON, R"({"next":{}})", node), ECvSerializeError);
    EXPECT_EQ(node.Next, nullptr);

    TCvObjectList created;
    CvDeserializeInto(sfJSON, R"({"next":{}})", node, &created);
    ASSERT_EQ(created.size(), 1U);
    // The list owns the new object and Next merely points to it, so the pointer is good for as
    // long as the list keeps the object.
    EXPECT_EQ(node.Next, created[0].get());
}

TEST(Serializer, UsesHelpersAndObjectsThatWriteThemselves) {
    // The static casts in both helpers rely on their being registered for TLeaf.
    struct TWriter : TCvSerializerHelper {
        TValue Serialize(const TObject* object) const override { return static_cast<const TLeaf*>(object)->Weight; }
    };
    struct TReader : TCvDeserializerHelper {
        void DeserializeValue(TObject& object, std::string_view text) const override {
            static_cast<TLeaf&>(object).Weight = StrToInt(text);
        }
    };
    CvRegisterSerializerHelper(TypeOf<TLeaf>(), std::make_unique<TWriter>(), std::make_unique<TReader>());
    const auto leaves = CvDeserialize<std::vector<std::shared_ptr<TLeaf>>>(sfJSON, R"([5,{"weight":6}])");
    // The plain 5 went through DeserializeValue into Weight. The object in second place does not
    // get its "weight" applied, so that leaf is written with the default 0.
    EXPECT_EQ(CvSerialize(sfXML, leaves, {.ExcludeRoot = true}), "<TLeaf>5</TLeaf><TLeaf>0</TLeaf>");

    struct TOwn : ICvSerializable {
        std::string Serialize(TCvSerializeFormat format, const TCvSerializeOptions&) override {
            // For JSON the object returns bare members and the serializer adds the braces; for XML
            // it returns a whole element, which is wrapped in "any".
            return format == sfXML ? "<own/>" : "\"own\":1";
        }
    };
    const std::vector<std::shared_ptr<ICvSerializable>> own{std::make_shared<TOwn>()};
    EXPECT_EQ(CvSerialize(sfJSON, own), R"([{"own":1}])");
    EXPECT_EQ(CvSerialize(sfXML, own, {.ExcludeRoot = true}), "<any><own/></any>");
}

struct TSource : TObject {
    std::function<void(int, TPoint)> OnMove;

    static void Describe(TCvTypeBuilder<TSource, TObject>& type) {
        // A function type carries no parameter names, so they are given here in the order of the
        // parameters.
        type.Event("OnMove", &TSource::OnMove, "Step", "To");
    }
};

TEST(Serializer, WritesTheArgumentsOfAnEvent) {
    const TCvTypeInfo& event = TypeOf<TSource>().GetProperty("OnMove")->GetPropertyType();
    const TValue arguments[] = {1, TPoint{2, 3}};
    // The event's name becomes the root element in XML, while the JSON object does not show it.
    EXPECT_EQ(CvSerializeEvent(sfJSON, event, arguments, "OnMove"),
              R"({"step":1,"to":{"className":"TPoint","x":2,"height":3}})");
    EXPECT_EQ(CvSerializeEvent(sfXML, event, arguments, "OnMove"),
              "<OnMove><Step>1</Step><To><X>2</X><height>3</height></To></OnMove>");
}

}  // namespace
}  // namespace corvane
