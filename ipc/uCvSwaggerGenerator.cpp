/*
 * Builds Swagger 1.2 texts as JSON trees from run-time type information and documentation
 * attributes. A resource listing names modules; an API declaration walks the methods, accessors
 * and events that one kind of endpoint offers. For REST each method first gets a verb and path,
 * which the endpoint's own resolver confirms, while the other kinds use the full method name. A
 * short-lived TOperationWriter then fills one operation: its reply, parameters, session entry and
 * content types. Writers share the declaration's models object and add the types they meet, so the
 * text is made only after the last operation.
 */
#include "ipc/uCvSwaggerGenerator.h"

#include <algorithm>
#include <optional>

#include "ipc/internal/ModuleMembers.h"
#include "ipc/uCvAppServer.h"
#include "ipc/uCvRESTInvoker.h"
#include "ipc/uCvSwaggerGenerator/internal/Models.h"
#include "platform/common/Codings.h"
#include "platform/rtl/Text.h"
#include "platform/xml/Values.h"

namespace corvane {
namespace {

using JSON = TCvJSONValue;

constexpr std::string_view cEventMethod = "EVENT";

struct TRoute {
    std::string_view HttpMethod;
    std::string_view Path;
};

/// The route that a method's name suggests to the REST endpoint: "CreateOrder" is a PUT of "Order".
TRoute SuggestedRouteOf(const TRttiMethod& method) {
    constexpr std::pair<std::string_view, std::string_view> cPrefixes[] = {
        {"Get", "GET"},  {"Create", "PUT"},    {"Update", "POST"},
        {"Set", "POST"}, {"Delete", "DELETE"}, {"PartialUpdate", "PROPPATCH"}};
    const std::string_view name = method.GetName();
    // A prefix counts only when the name ends there or goes on with something other than a
    // lower-case letter: "GetOrder" gives GET "Order", but "Getaway" keeps its whole name. The
    // equality test comes first, so the next character is read only if there is one.
    for (const auto& [prefix, httpMethod] : cPrefixes)
        if (name.starts_with(prefix) && (name == prefix || !IsLower(name[prefix.size()])))
            return {httpMethod, name.substr(prefix.size())};
    // Without a prefix the return type decides: "Total" with a result is a GET, "Touch" without
    // one a POST.
    return {method.GetReturnType() ? "GET" : "POST", name};
}

/// A route of the REST endpoint that reaches the method: the one its name suggests, else its whole name under a verb
/// that no other member claims for it ("Touch" beside "SetTouch" is reached by a GET). None when every route reaches
/// another member.
std::optional<TRoute> RESTRouteOf(TComponent& module, const TRttiMethod& method) {
    // The fallback below takes the first verb that works, so this order prefers GET. Each verb
    // that SuggestedRouteOf can give must be listed too, since `reaches` uses the search result
    // without a check for the end.
    constexpr std::pair<std::string_view, TCvRESTInvokeType> cVerbs[] = {{"GET", restGet},
                                                                         {"POST", restUpdate},
                                                                         {"PUT", restCreate},
                                                                         {"DELETE", restDelete},
                                                                         {"PROPPATCH", restPartialUpdate}};
    const TCvRESTInvoker invoker(module, "", "");
    const auto reaches = [&](const TRoute& route) {
        std::string name(route.Path);
        const auto verb =
            std::ranges::find(cVerbs, route.HttpMethod, &std::pair<std::string_view, TCvRESTInvokeType>::first);
        const TCvModuleMember member = invoker.Resolve(verb->second, name);
        // Compares addresses, so another member that the resolver finds under this verb and name
        // does not count.
        return member.IsInvokable && member.Method == &method;
    };
    const TRoute suggested = SuggestedRouteOf(method);
    if (reaches(suggested))
        return suggested;
    for (const auto& [httpMethod, verb] : cVerbs)
        if (const TRoute route{httpMethod, method.GetName()}; reaches(route))
            return route;
    return std::nullopt;
}

bool IsInput(const TRttiParameter& parameter) {
    return !parameter.GetFlags().Contains(pfOut);
}

template <class Predicate>
const TRttiParameter* FindParameter(std::span<const TRttiParameter> parameters, Predicate matches) {
    const auto found = std::ranges::find_if(parameters, matches);
    // Points into the caller's span, not at a copy: the writer later tells the stream and session
    // parameters from the others by address.
    return found == parameters.end() ? nullptr : &*found;
}

const TRttiParameter* FindStreamParameter(std::span<const TRttiParameter> parameters) {
    return FindParameter(parameters, [](auto& each) { return IsInput(each) && each.GetParamType().IsStream(); });
}

JSON Authorizations() {
    const JSON scope = JSON::Object({{"scope", "execute"}, {"description", "execute a webmethod"}});
    return JSON::Object({{"basicAuth", JSON::Object({{"type", "basicAuth"}, {"scopes", JSON::Array({scope})}})}});
}

// A null result stands for "no value": DescribeParameter then writes no default and may call the
// parameter required. Kinds without a case of their own go out as text.
JSON ToJSON(const Variant& value) {
    switch (value.VarType()) {
        case varEmpty:
        case varNull: return {};
        case varBoolean: return value.AsBoolean();
        case varInteger: return value.AsInt64();
        case varDouble: return value.AsFloat();
        default: return value.AsString();
    }
}

/// Writes one operation object.
class TOperationWriter {
public:
    // The writer keeps a reference to this, and Models refers into the declaration being built, so
    // both must outlive the writer.
    struct TContext {
        const TCvTypeInfo& ModuleType;
        TCvInvokerMainType Kind;
        JSON& Models;
    };

    TOperationWriter(const TContext& context, const TRttiMethod& method, std::string_view httpMethod)
        : FContext(context),
          FMember(method),
          FParameters(method.GetParameters()),
          FResultType(method.GetReturnType()),
          FHttpMethod(httpMethod) {}

    TOperationWriter(const TContext& context, const TRttiProperty& event)
        : FContext(context),
          FMember(event),
          FParameters(event.GetPropertyType().GetParameters()),
          FResultType(event.GetName().starts_with("Set") ? nullptr : &event.GetPropertyType()),
          FHttpMethod(cEventMethod) {}

    // Callable on an rvalue only, as it moves the finished object out: one writer, one operation.
    // The order counts: the "parameters" array must exist before WriteParameters appends to it,
    // and that call sets FConsumes, which is read afterwards.
    JSON Write() && {
        FOperation = JSON::Object({{"method", FHttpMethod},
                                   {"nickname", FMember.GetName()},
                                   {"summary", GetHTMLDocumentation(FMember, "Summary")},
                                   {"notes", Notes()}});
        if (FAuthenticated)
            FOperation["authorizations"] = Authorizations();
        FOperation["produces"] = Produces();
        WriteResultType();
        FOperation["parameters"] = JSON::Array();
        WriteParameters();
        FOperation["responseMessages"] = ResponseMessages();
        if (!FConsumes.IsNull())
            FOperation["consumes"] = FConsumes;
        return std::move(FOperation);
    }

private:
    struct TOutput {
        std::string Name;
        const TCvTypeInfo* Type;
    };

    // "Finds it." with the result "the order" gives "Finds it.<br/><br/>Return Value: the order";
    // without a description the line breaks are left out.
    std::string Notes() const {
        std::string description = GetHTMLDocumentation(FMember, "Description");
        const std::string result = GetHTMLDocumentation(FMember, "Result");
        if (result.empty())
            return description;
        return Concat(description, description.empty() ? "" : "<br/><br/>", "Return Value: ", result);
    }

    // JSONP replies are scripts whatever the method returns. Otherwise only a stream result has
    // types of its own, where a documented "Content-Type" replaces both defaults; a method without
    // a result counts as structured.
    JSON Produces() const {
        if (FContext.Kind == imtJSONP)
            return JSON::Array({"application/javascript"});
        if (!FResultType || !FResultType->IsStream())
            return StructuredTypes();
        const std::string documented = GetHTMLDocumentation(FMember, "Content-Type");
        return documented.empty() ? StreamTypes() : JSON::Array({documented});
    }

    static JSON StructuredTypes() { return JSON::Array({"application/json", "application/xml"}); }
    static JSON StreamTypes() { return JSON::Array({"application/octet-stream", "text/plain"}); }

    JSON ResponseMessages() const {
        JSON messages = JSON::Array();
        // The type "Exception:404" with the text "Not found" gives code "404" and message "Not
        // found"; other documentation types are passed over.
        for (const auto* attribute : FMember.FindAttributes<CvDocumentation>())
            if (const TCut key = Cut(attribute->GetDocumentationType(), ":"); key.Found && key.Before == "Exception")
                messages.Add(JSON::Object({{"code", key.After}, {"message", attribute->GetDocumentation()}}));
        return messages;
    }

    /// What the reply holds, under the names that the JSON endpoint gives them.
    std::vector<TOutput> Outputs() const {
        // The result, if there is one, goes first: WriteResultType relies on that when it takes
        // outputs[0] as the result. An event's parameters are left out even when they are outputs.
        std::vector<TOutput> outputs;
        if (FResultType)
            outputs.push_back({CvCharCase(FMember.GetName() + "Result", ccCamelCase), FResultType});
        for (const TRttiParameter& parameter : FParameters)
            if (parameter.IsOutput() && FHttpMethod != cEventMethod)
                outputs.push_back({CvCharCase(parameter.GetName(), ccCamelCase), &parameter.GetParamType()});
        return outputs;
    }

    /// The reply is the result alone, or the content that a "mimeType" parameter names; once a parameter is written
    /// back it is one object with a member for each output.
    void WriteResultType() {
        const std::vector<TOutput> outputs = Outputs();
        if (outputs.empty())
            return;
        const TCvDataKind kind = outputs[0].Type->GetDataKind();
        const bool namesItsMimeType = FResultType && outputs.size() == 2 && (kind == dkClass || kind == dkInterface) &&
                                      CvSameText(outputs[1].Name, "mimeType");
        // A written-back parameter without a result does not qualify, so a method with only an
        // output "Total" still gets an object with one member. The "mimeType" case needs a class
        // or interface as its result; a numeric result beside that parameter gets the combined
        // object.
        if (namesItsMimeType || (outputs.size() == 1 && FResultType))
            return WriteType(FOperation, *outputs[0].Type);

        FOperation["type"] = FMember.GetName();
        // Null means that the model is there already, as when the JSON endpoint's POST follows the
        // GET of the same method; its members are then not added twice.
        if (JSON* model = AddEmptyModel(FContext.Models, FMember.GetName()))
            for (const TOutput& output : outputs)
                AddModelProperty(*model, FContext.Models, output.Name, *output.Type);
    }

    /// Operations and parameters name a model in "type", where a model's property has "$ref".
    void WriteType(JSON& target, const TCvTypeInfo& type) const {
        if (!HasModel(type))
            return AddTypeReference(target, FContext.Models, type);
        // Asks for the model without "className", where AddTypeReference asks for one with it. A
        // model is added once, so the first use of a type decides which form it has.
        target["type"] = CvJSONType(type).Name;
        AddModel(true, FContext.Models, type);
    }

    void WriteParameters() {
        const bool hasBody = FHttpMethod == "POST" || FHttpMethod == "PUT" || FHttpMethod == "PROPPATCH";
        // An event has only body parameters. A verb with a body but no stream wraps its arguments
        // in one object. The rest go into the query, with the stream, if the verb has a body, as
        // that body; GET and DELETE pass null.
        if (FHttpMethod == cEventMethod)
            WriteEventParameters();
        else if (hasBody && !FindStreamParameter(FParameters))
            WriteBodyForm();
        else
            WriteQueryForm(hasBody ? FindStreamParameter(FParameters) : nullptr);
    }

    void WriteEventParameters() {
        for (const TRttiParameter& parameter : FParameters)
            if (IsInput(parameter))
                AddParameter(parameter, "body");
        FConsumes = StructuredTypes();
    }

    void WriteQueryForm(const TRttiParameter* body) {
        if (FContext.Kind == imtJSONP)
            AddFixedParameter("callback", "query", "The function to be called after the script has been loaded.", true,
                              "string");
        for (const TRttiParameter& parameter : FParameters)
            if (IsArgument(parameter))
                AddParameter(parameter, &parameter == body ? "body" : "query");
        if (body)
            FConsumes = StreamTypes();
        WriteSessionParameter();
    }

    void WriteBodyForm() {
        // The session entry stays outside the body object: it is written as a parameter of its
        // own, and IsArgument keeps a declared one out of the loop.
        WriteSessionParameter();
        // Stays null until the first argument is indexed, so a method without arguments gets no
        // body parameter, no model and no FConsumes.
        JSON properties;
        for (const TRttiParameter& parameter : FParameters)
            if (IsArgument(parameter))
                DescribeParameter(properties[parameter.GetName()], parameter);
        if (properties.IsNull())
            return;
        const std::string name = FMember.GetName() + "Params";
        FOperation["parameters"].Add(JSON::Object(
            {{"name", name}, {"description", ""}, {"required", true}, {"type", name}, {"paramType", "body"}}));
        // "CreateOrder" gives the model "CreateOrderParams". Each property has its own "required"
        // flag from DescribeParameter, while the model's list stays empty.
        FContext.Models[name] = JSON::Object({{"id", name}, {"required", JSON::Array()}, {"properties", properties}});
        FConsumes = StructuredTypes();
    }

    void WriteSessionParameter() {
        // A script load, as JSONP uses, cannot set request headers of its own, so the session
        // parameter is required for that kind alone.
        const bool required = FContext.Kind == imtJSONP;
        if (!FAuthenticated)
            return;
        // A header parameter that the member declares is used as it is, with the description and
        // required flag from AddParameter replaced. Without one, REST gets an HTTP header, and the
        // other kinds a query parameter made up here, whose class is added as a model.
        if (FSessionParameter) {
            JSON& parameter = AddParameter(*FSessionParameter, "query");
            parameter["description"] = "Only necessary when not using Transport Level Authentication.";
            parameter["required"] = required;
        } else if (FContext.Kind == imtREST) {
            AddFixedParameter("X-Session-Id", "header",
                              "Only necessary when state information is needed to be kept on the server.", false,
                              "string");
        } else {
            const TClass declared = CvGetSessionHeaderClass(FMember);
            const TCvTypeInfo& header = declared ? *declared : TypeOf<TCvAppServerSessionHeader>();
            AddFixedParameter("sessionHeader", "query", "Only necessary when not using Transport Level Authentication",
                              required, CvJSONType(header).Name);
            AddModel(true, FContext.Models, header);
        }
    }

    bool IsArgument(const TRttiParameter& parameter) const {
        return IsInput(parameter) && &parameter != FSessionParameter;
    }

    void AddFixedParameter(std::string_view name, std::string_view paramType, std::string_view description,
                           bool required, std::string_view type) {
        FOperation["parameters"].Add(JSON::Object({{"name", name},
                                                   {"paramType", paramType},
                                                   {"description", description},
                                                   {"required", required},
                                                   {"type", type}}));
    }

    JSON& AddParameter(const TRttiParameter& parameter, std::string_view paramType) {
        JSON& target = FOperation["parameters"].Add(
            JSON::Object({{"name", CvCharCase(parameter.GetName(), ccCamelCase)}, {"paramType", paramType}}));
        DescribeParameter(target, parameter);
        return target;
    }

    void DescribeParameter(JSON& target, const TRttiParameter& parameter) const {
        const TCvTypeInfo& type = parameter.GetParamType();
        JSON value = ToJSON(GetDocumentedDefault(FMember, parameter));
        target["description"] = GetHTMLArgumentDocumentation(FMember, parameter.GetName());
        // Worked out before the value is moved away below. A documented default of 10 gives
        // required false and defaultValue 10; without a default, only a method header or a
        // nullable type makes the parameter optional.
        target["required"] = value.IsNull() && !IsMethodHeaderParam(parameter) && !type.IsNullable();
        if (!value.IsNull())
            target["defaultValue"] = std::move(value);
        WriteType(target, type);
    }

    const TContext& FContext;
    const TRttiMember& FMember;
    const std::span<const TRttiParameter> FParameters;
    const TCvTypeInfo* const FResultType;
    const std::string_view FHttpMethod;
    // Members are initialised in the order of declaration: this one reads FContext and FMember,
    // and FSessionParameter reads this one and FParameters, so neither may move up. Without a need
    // for a session FSessionParameter is null, and a header parameter counts as an ordinary
    // argument.
    const bool FAuthenticated = NeedsSession(FContext.ModuleType, FMember);
    const TRttiParameter* const FSessionParameter =
        FAuthenticated ? FindParameter(FParameters, IsSessionHeaderParam) : nullptr;
    JSON FOperation;
    JSON FConsumes;
};

JSON Api(std::string_view path, JSON operations) {
    JSON api = JSON::Object({{"path", path}});
    api["operations"] = std::move(operations);
    return api;
}

JSON MethodApi(const TOperationWriter::TContext& context, const TRttiMethod& method, const TRoute& route) {
    JSON operations = JSON::Array();
    // A stream needs a request with a body, which JSONP cannot make.
    const bool needsPost = route.HttpMethod == "GET" && FindStreamParameter(method.GetParameters());
    // For an ordinary method the JSON endpoint gets GET and POST, JSONP only GET, and REST only
    // its own route. With a stream parameter on a GET route, JSON and REST get POST alone, and
    // JSONP an empty list.
    if (!needsPost)
        operations.Add(TOperationWriter(context, method, route.HttpMethod).Write());
    if (needsPost ? context.Kind != imtJSONP : context.Kind == imtJSON)
        operations.Add(TOperationWriter(context, method, "POST").Write());
    return Api(Concat("/", route.Path), std::move(operations));
}

JSON ListedApi(const TCvAppServerCustomModule& module, std::string_view pathPrefix) {
    return JSON::Object({{"path", Concat(pathPrefix, module.GetModuleName())},
                         {"description", GetHTMLDocumentation(module.GetInstance()->ClassInfo(), "Summary")}});
}

std::string Listing(const TCvAppServer& server, const JSON& apis) {
    const JSON info = JSON::Object({{"title", server.AppTitle},
                                    {"description", server.AppDescription},
                                    {"termsOfServiceUrl", server.TermsOfServiceUrl},
                                    {"contact", server.Contact},
                                    {"license", server.License},
                                    {"licenseUrl", server.LicenseUrl}});
    return JSON::Object({{"apiVersion", CvFileVersionInfo().ProductVersion},
                         {"swaggerVersion", "1.2"},
                         {"apis", apis},
                         {"authorizations", Authorizations()},
                         {"info", info}})
        .ToIndentedJSON();
}

}  // namespace

std::string GenerateResourceListing(const TCvAppServer& appServer, const TCvAppServerCustomModule& module) {
    return Listing(appServer, JSON::Array({ListedApi(module, "/")}));
}

std::string GenerateResourceListing(const TCvAppServer& appServer, std::string_view pathPrefix) {
    JSON apis = JSON::Array();
    std::int64_t number = 0;
    for (const auto& module : RegisteredModules().LeaseModules()) {
        // Set anew for each module, so one refusal does not carry over, and a module without a
        // handler is listed.
        TCvAppServerPermission permission = permOK;
        // Counts refused modules too, so the handler gets the module's place among all those
        // leased, from 1.
        ++number;
        if (module->OnGetPermission)
            module->OnGetPermission(*module, number, "GetApiDocumentation", permission);
        if (permission == permOK)
            apis.Add(ListedApi(*module, pathPrefix));
    }
    return Listing(appServer, apis);
}

std::string GenerateApiDeclaration(const TCvAppServerCustomModule& module, TCvInvokerMainType invokerType,
                                   std::string_view basePath) {
    JSON declaration = JSON::Object({{"apiVersion", "1.0.0"},
                                     {"swaggerVersion", "1.2"},
                                     {"basePath", basePath},
                                     {"resourcePath", "/"},
                                     {"authorizations", Authorizations()},
                                     {"apis", JSON::Array()},
                                     {"models", JSON::Object()}});
    // Refers to the "models" member inside the declaration. It and "apis" are created above, so
    // indexing them adds no member while these references are in use.
    const TOperationWriter::TContext context{module.GetInstance()->ClassInfo(), invokerType, declaration["models"]};
    // Each endpoint offers only what a call through it reaches.
    const TOfferedMembers members(context.ModuleType, {invokerType == imtREST ? invREST : invJSON});
    JSON& apis = declaration["apis"];
    for (const TRttiMethod* method : members.Methods) {
        // Only REST drops a method, when no route reaches it; the other kinds address it by its
        // full name.
        if (invokerType != imtREST)
            apis.Add(MethodApi(context, *method, {"GET", method->GetName()}));
        else if (const std::optional<TRoute> route = RESTRouteOf(*module.GetInstance(), *method))
            apis.Add(MethodApi(context, *method, *route));
    }
    // Accessors and events skip the route search, for REST too: an accessor starts from GET with
    // its own name as the path, and an event gets a single EVENT operation.
    for (const TRttiMethod* accessor : members.Accessors)
        apis.Add(MethodApi(context, *accessor, {"GET", accessor->GetName()}));
    for (const TRttiProperty* event : members.Events)
        apis.Add(Api(event->GetName(), JSON::Array({TOperationWriter(context, *event).Write()})));
    return declaration.ToIndentedJSON();
}

}  // namespace corvane
