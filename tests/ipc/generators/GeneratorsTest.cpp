/*
 * Builds one server and one sample module per test and checks what is generated from the module.
 * The first two tests read its description back, and the next two examine Swagger text. The
 * JavaScript test runs the client in Node against stub functions, while the WSDL test starts the
 * server and hands its URL to a Python script. Positions such as GetMethod(4) or apis[5] follow
 * the order of registration in TLibrary::Describe, so a member inserted there shifts them.
 */
#include "ipc/uCvAppServerRtti.h"
#include "ipc/uCvJSGenerator.h"
#include "ipc/uCvSwaggerGenerator.h"
#include "platform/rtl/Text.h"
#include "tests/ipc/generators/Library.h"

namespace corvane::test {
namespace {

using namespace library;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class Generators : public testing::Test {
protected:
    // Declared first, so it exists before Library registers its module name and is destroyed after
    // it.
    TCvAppServer Server;
    library::TLibrary Library;
};

template <class List>
std::vector<std::string> NamesOf(const List& list) {
    std::vector<std::string> names;
    for (const auto& item : list)
        names.push_back(item.GetName());
    return names;
}

TEST_F(Generators, TheDescriptionsModulesReadBack) {
    // Module names are matched with their case, and an unknown one gives an empty list. Without a
    // name, AppServer is listed ahead of Library.
    EXPECT_EQ(Server.GetRtti("library")->GetModules().Count(), 0U);
    EXPECT_THAT(NamesOf(Server.GetRtti()->GetModules()), ElementsAre("AppServer", "Library"));

    const TCvASRModule module = Server.GetRtti("Library")->GetModules().GetModule(0);
    // GetLimit and SetLimit are not in this list: the first is Public without CvInvokableMethod,
    // the second has an empty set of endpoints. SoapOnly is Public too, but its set names SOAP.
    const TCvASRMethods methods = module.GetMethods();
    // A call of "Search" reaches the first overload only, so no description offers the second.
    EXPECT_THAT(NamesOf(methods),
                ElementsAre("GetBook", "CreateBook", "Search", "Enrol", "Count", "Upload", "Settings", "SoapOnly"));

    const TCvASRMethod getBook = methods.GetMethod(0);
    EXPECT_EQ(getBook.GetSummary() + getBook.GetReturnTypeDescription(), "One book.The book.");
    EXPECT_EQ(getBook.GetReturnType(), &TypeOf<TBook>());
    EXPECT_EQ(getBook.GetParent(), "library.TLibrary");
    EXPECT_EQ(getBook.GetMethodKind(), mkFunction);
    EXPECT_EQ(getBook.GetExceptions().GetException(0).GetCode(), "404");
    EXPECT_TRUE(methods.GetMethod(1).GetSessionRequired());

    const TCvASRParameters search = methods.GetMethod(2).GetAllParameters();
    EXPECT_EQ(search.ParameterByName("text").GetDescription(), "What to look for.");
    // Defaults come from the names of the documentation entries: "Argument:text:'*'" gives the
    // string * without its quotes, "Argument:limit:5" an integer and "Argument:exact:False" a
    // boolean. No entry exists for genre, so it has no default.
    EXPECT_EQ(search.ParameterByName("text").GetDefaultValue(), Variant("*"));
    EXPECT_EQ(search.ParameterByName("limit").GetDefaultValue(), Variant(5));
    EXPECT_EQ(search.ParameterByName("exact").GetDefaultValue(), Variant(false));
    EXPECT_FALSE(search.ParameterByName("genre").GetHasDefaultValue());
    EXPECT_EQ(methods.GetMethod(2).GetAttributes().GetAttributes().at(0).GetAttribute("name"), "CvWebEvent");

    const TCvASRMethod count = methods.GetMethod(4);
    EXPECT_EQ(count.GetReturnType(), nullptr);
    // Both parameters are int references, but books is registered without Out and so counts as
    // input.
    EXPECT_EQ(count.GetAllParameters().InputCount(), 1U);
    EXPECT_EQ(count.GetParameters(pfOut).Count(), 1U);
    EXPECT_EQ(count.GetParameters(pfOut).GetParameter(0).GetName(), "readers");

    const TCvASRMethod soapOnly = methods.GetMethod(7);
    EXPECT_EQ(soapOnly.GetVisibility(), mvPublic);
    EXPECT_EQ(soapOnly.GetInvokableBy(), TCvInvokableMethodTypes{invSOAP});
    EXPECT_EQ(soapOnly.GetAccess(), invAnonymous);

    const TCvASRParameters arrival = module.GetEvents().GetEvent(0).GetParameters();
    // The event's second parameter, handled, is registered with Out and left out here.
    EXPECT_THAT(NamesOf(arrival), ElementsAre("genre"));
    EXPECT_EQ(arrival.GetParameter(0).GetDescription(), "Of the new book.");
}

TEST_F(Generators, TheDescriptionsTypesReadBack) {
    const TCvAppServerRtti rtti(Server, "Library");
    const auto entry = [&](const TCvTypeInfo& type) {
        return rtti.GetTypes().FindType(type.GetQualifiedName()).value();
    };
    for (const TCvASRType& type : rtti.GetTypes()) {
        EXPECT_EQ(type.GetKind(), type.GetTypeInfo().GetTypeKind());
        EXPECT_EQ(type.GetSchemaNames().at(0).GetSchemaType(), sdtNone);
        EXPECT_THAT(type.GetModules(), ElementsAre("Library"));
    }

    const TCvASREnumType genre = entry(TypeOf<TGenre>()).GetEnumTypeInfo();
    EXPECT_EQ(genre.GetOrdType(), otUByte);
    // The highest value, not the number of names: the values are 1, 2 and 4.
    EXPECT_EQ(genre.GetMaxValue(), 4);
    // Writing the names back must replace the old ones; if they were appended, the next line would
    // find six.
    genre.SetNames(genre.GetNames());
    EXPECT_THAT(NamesOf(genre.GetNames()), ElementsAre("Poetry", "Drama", "Travel"));
    // Type infos are compared by address, so the description has to hand out the very object that
    // TypeOf returns.
    EXPECT_EQ(&entry(TypeOf<TCvSet<TGenre>>()).GetSetTypeInfo().GetElementType(), &TypeOf<TGenre>());

    const TCvASRField added = entry(TypeOf<TBook>()).GetRecordType().GetFields().GetField(3);
    EXPECT_EQ(&added.GetFieldType(), &TypeOf<TDateTime>());
    EXPECT_EQ(added.GetOffset(), offsetof(TBook, Added));

    const TCvASRArrayType shelf = entry(TypeOf<std::array<int, 3>>()).GetArrayType();
    EXPECT_EQ(shelf.GetTotalElementCount(), 3U);
    // Setting dimension 2 leaves dimension 1 without a type, and reading that one throws.
    shelf.SetDimensionType(2, &TypeOf<bool>());
    EXPECT_EQ(&shelf.GetDimensionType(2), &TypeOf<bool>());
    EXPECT_THROW(shelf.GetDimensionType(1), ECvTypeNotFound);
    EXPECT_EQ(entry(TypeOf<std::vector<TBook>>()).GetDynArrayType().GetElementSize(), sizeof(TBook));

    const TCvASRClassType reader = entry(TypeOf<TReader>()).GetClassTypeInfo();
    EXPECT_EQ(reader.GetBaseType(), &TypeOf<TObject>());
    // FullName is TReader::Name under the name its SerializerHint gives it.
    EXPECT_THAT(NamesOf(reader.GetProperties()), ElementsAre("FullName", "Sponsor", "Loans"));
    EXPECT_EQ(&reader.GetProperties().GetProperty(1).GetType(), &TypeOf<TReader>());
    EXPECT_FALSE(reader.GetProperties().GetProperty(2).GetIsWritable());

    const TCvDOMDocument saved(rtti.GetDocument().GetXML());
    EXPECT_EQ(saved.GetDocumentElement().GetChild(0).GetName(), "types");
}

TEST_F(Generators, SwaggerDescribesEachKindOfEndpoint) {
    // Flattens a declaration to one string: a space and the path for each API, then a colon and
    // the verb for each operation, as in " /Count:GET:POST".
    const auto routes = [&](TCvInvokerMainType kind) {
        std::string text;
        const auto declaration = TCvJSONValue::Parse(GenerateApiDeclaration(Library.Module, kind, "/base"));
        for (const TCvJSONValue& api : *declaration.FindMember("apis")) {
            text += " " + api.ValueOf("path");
            for (const TCvJSONValue& operation : *api.FindMember("operations"))
                text += ":" + operation.ValueOf("method");
        }
        return text;
    };
    // GetBook and CreateBook share /Book but stay separate entries, which makes Upload apis[5]
    // below. SoapOnly is missing because its endpoint set holds SOAP alone.
    EXPECT_EQ(routes(imtREST), " /Book:GET /Book:PUT /Search:GET /Enrol:GET /Count:POST /Upload:POST"
                               " /Settings:GET /GetLimit:GET OnArrival:EVENT");
    EXPECT_THAT(routes(imtJSON), HasSubstr(" /Count:GET:POST /Upload:POST "));
    // For JSONP, Upload keeps its path but has no operation.
    EXPECT_THAT(routes(imtJSONP), HasSubstr(" /Count:GET /Upload /"));

    const auto declaration = TCvJSONValue::Parse(GenerateApiDeclaration(Library.Module, imtREST, "/base"));
    // Pairs of a JSON path and the exact text expected there, in which the order of members
    // counts. CreateBook requires a session, so X-Session-Id comes ahead of its own parameters;
    // limit is optional because it has a default.
    const std::pair<std::string_view, std::string_view> expected[] = {
        {"$.apis[0].operations[0]",
         R"({"method":"GET","nickname":"GetBook","summary":"One book.","notes":"Return Value: The book.",)"
         R"("produces":["application/json","application/xml"],"type":"TBook","parameters":[{"name":"id",)"
         R"("paramType":"query","description":"","required":true,"type":"integer","format":"int32"}],)"
         R"("responseMessages":[{"code":"404","message":"Unknown."}]})"},
        {"$.apis[1].operations[0].parameters[0].name", R"("X-Session-Id")"},
        {"$.apis[1].operations[0].parameters[1].type", R"("CreateBookParams")"},
        {"$.apis[2].operations[0].items", R"({"$ref":"TBook"})"},
        {"$.apis[2].operations[0].parameters[1]",
         R"({"name":"limit","paramType":"query","description":"","required":false,"defaultValue":5,)"
         R"("type":"integer","format":"int32"})"},
        {"$.apis[5].operations[0].consumes", R"(["application/octet-stream","text/plain"])"},
        {"$.models.Count.required", R"(["books","readers"])"},
        {"$.models.TGenre.properties.asInt.enum", "[1,2,4]"},
        {"$.models.TReader.properties.sponsor", R"({"$ref":"TReader"})"},
    };
    for (const auto& [path, json] : expected)
        EXPECT_EQ(declaration.SelectNode(path, true)->ToJSON(), json) << path;
}

TEST_F(Generators, SwaggerListsOnlyPermittedModules) {
    EXPECT_THAT(GenerateResourceListing(Server, "/api/"), HasSubstr("/api/Library"));
    // Set on the Library module alone, and refuses just the documentation call; for other methods
    // the permission stays as it came. The next listing already reflects it.
    Library.Module.OnGetPermission = [](auto&, auto, std::string_view method, TCvAppServerPermission& permission) {
        if (method == "GetApiDocumentation")
            permission = permForbidden;
    };
    EXPECT_THAT(GenerateResourceListing(Server, "/api/"), Not(HasSubstr("Library")));
    EXPECT_THAT(GenerateResourceListing(Server, "/api/"), HasSubstr("/api/AppServer"));
}

TEST_F(Generators, TheJavaScriptClientRunsInNode) {
    const TTempDir folder;
    // JavaScript hoists function declarations, so the stubs exist for the generated code although
    // they follow it. execMethod prints each call in place of sending it.
    const std::string script = folder.Write("client.js", GenerateJS(Library.Module) + R"(
        function EventTarget() { this.addListener = (event) => console.log(event.name); }
        function execMethod(call) { console.log(call.moduleName, call.methodName, JSON.stringify(call.arguments)); }
        const library = new Library();
        library.sessionManager = {sessionHeader: {sessionId: "s"}};
        library.createBook("b");
        library.count(1);
        library.getLimit();
        library.onArrival();
        console.log(JSON.stringify(TGenre), "soapOnly" in library, "setLimit" in library);)");
    // CreateBook carries the session header because it requires a session. Count sends books but
    // not readers, which is an out parameter. The client lacks soapOnly, meant for SOAP alone, and
    // setLimit, open to no endpoint.
    EXPECT_EQ(RunProcess({"node", script}).Output, R"(Library CreateBook {"book":"b","sessionHeader":{"sessionId":"s"}}
Library Count {"books":1}
Library GetLimit {}
OnArrival
{"Poetry":1,"Drama":2,"Travel":4} false false
)");
}

TEST_F(Generators, TheWSDLIsAValidSchemaThatZeepCanCall) {
    const std::string url = Concat("http://127.0.0.1:", std::to_string(FreePort()), "/app/");
    Server.SetBindings({url});
    Server.OnCheckPermission = [](auto&, auto, auto&, TCvAppServerPermission& permission) { permission = permOK; };
    Server.SetActive(true);
    const TRunResult result =
        RunProcess({"/usr/bin/python3", SourcePath("tests/ipc/generators/library_client.py"), url});
    // A nonfatal check, so the server is still shut down when the script fails.
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    Server.SetActive(false);
}

}  // namespace
}  // namespace corvane::test
