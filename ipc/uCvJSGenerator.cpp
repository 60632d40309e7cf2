#include "ipc/uCvJSGenerator.h"

#include <fmt/core.h>

#include <algorithm>
#include <set>

#include "ipc/internal/ModuleMembers.h"
#include "ipc/uCvAppServer/Module.h"
#include "platform/common/Codings.h"
#include "platform/rtl/Text.h"
#include "platform/xml/Values.h"

namespace corvane {
namespace {

// The templates end their lines with LF; the library gets CR LF at the very end.

constexpr auto cLibrary = R"(/*!
 * JavaScript Library v2.0.0
 */

{enumerations}

function {constructor}() {{
  /// <signature>
  ///   <summary>{summary}</summary>
  /// </signature>

  EventTarget.call(this);

  this.events = {{
{events}  }};

  Object.freeze(this.events);

  var _sessionManager;
  Object.defineProperty(this, "sessionManager", {{
    get: function() {{
      return _sessionManager;
    }},
    set: function(value) {{
      _sessionManager = value;
    }}
  }});

  Object.defineProperty(this, "active", {{
    get: function () {{
      return _sessionManager.moduleLoaded("{module}");
    }}
  }});

  Object.defineProperty(this, "name", {{
    get: function () {{
      return "{module}";
    }}
  }});

{methods}
{listeners}
}}
)";

constexpr auto cMethod = "  this.{function} = function({inputs}onSuccess, onError) {{ \n"
                         R"js(    /// <signature>
    ///   <summary>{summary}</summary>
{parameters}    ///   <param name="onSuccess({reply})" type="function">{replyDescription}</param>
    ///   <param name="onError(String errorCode, String errorMessage)" type="Function"></param>
    /// </signature>

    return execMethod.call(this, {{
      "moduleName": "{module}"
      , "methodName": "{method}"
      , "arguments": {{ {arguments} }}
      , "onSuccess": onSuccess
      , "onError": onError
    }})
  }};

)js";

constexpr auto cListener = R"js(  this.{function} = function(onEvent){{
    /// <signature>
    ///   <summary>{summary}</summary>
    ///   <param name="onEvent(eventData)" type="Function"></param>
    /// </signature>
    this.addListener(this.events["{event}"], onEvent);
  }}

)js";

/// Without any of the characters that end a line, and with it a comment, in JavaScript.
std::string InOneLine(std::string text) {
    for (const std::string_view lineBreak : {"\r", "\n", "\u2028", "\u2029"})
        text = ReplaceAll(text, lineBreak, "<br/>");
    return text;
}

std::string SummaryOf(const TRttiObject& documented) {
    return InOneLine(GetHTMLDocumentation(documented, "Summary"));
}

/// What strict mode does not let a script declare, and the global values that a declaration cannot replace.
constexpr std::string_view cReservedWords[] = {
    "arguments", "await",  "break",    "case",      "catch",      "class",     "const",  "continue",   "debugger",
    "default",   "delete", "do",       "else",      "enum",       "eval",      "export", "extends",    "false",
    "finally",   "for",    "function", "if",        "implements", "import",    "in",     "instanceof", "interface",
    "let",       "new",    "null",     "package",   "private",    "protected", "public", "return",     "static",
    "super",     "switch", "this",     "throw",     "true",       "try",       "typeof", "var",        "void",
    "while",     "with",   "yield",    "undefined", "NaN",        "Infinity",
};

/// The names that one scope of the generated code declares. A name on the wire is kept as it is; only the identifier
/// that stands for it in the code changes.
class TIdentifiers {
public:
    explicit TIdentifiers(std::initializer_list<std::string_view> taken) : FTaken(taken.begin(), taken.end()) {}

    /// A valid JavaScript identifier for the name that is not taken yet, and from now on is: the name itself where
    /// possible, else the name followed by as many "_" as it takes.
    std::string Declare(std::string_view name) {
        std::string identifier = name.empty() ? "_" : std::string(name);
        for (char& c : identifier)
            if (!IsLetter(c) && !IsDigit(c) && c != '_' && c != '$')
                c = '_';
        if (IsDigit(identifier.front()))
            identifier.insert(0, "_");
        while (std::ranges::find(cReservedWords, identifier) != std::end(cReservedWords) || FTaken.contains(identifier))
            identifier += '_';
        FTaken.insert(identifier);
        return identifier;
    }

private:
    std::set<std::string, std::less<>> FTaken;
};

class TLibraryWriter {
public:
    TLibraryWriter(const TCvTypeInfo& moduleType, std::string_view moduleName)
        : FModuleType(moduleType), FModuleName(moduleName), FConstructor(FGlobals.Declare(moduleName)) {}

    std::string Write() {
        const TOfferedMembers members(FModuleType, {invJSON});
        for (const TRttiMethod* method : members.Callable())
            AddMethod(*method);
        for (const TRttiProperty* event : members.Events)
            AddEvent(*event);
        const std::string library =
            fmt::format(cLibrary, fmt::arg("enumerations", FEnumerations), fmt::arg("constructor", FConstructor),
                        fmt::arg("module", CvStrToJSON(FModuleName)), fmt::arg("summary", SummaryOf(FModuleType)),
                        fmt::arg("events", FEvents), fmt::arg("methods", FMethods), fmt::arg("listeners", FListeners));
        return ReplaceAll(library, "\n", "\r\n");
    }

private:
    void AddMethod(const TRttiMethod& method) {
        // Besides the reserved words, a parameter must not hide what the function's body uses.
        TIdentifiers locals{"onSuccess", "onError", "execMethod", "_sessionManager"};
        std::string inputs;
        std::string parameters;
        std::string arguments;
        for (const TRttiParameter& parameter : method.GetParameters()) {
            if (parameter.GetFlags().Contains(pfOut))
                continue;
            const std::string& name = parameter.GetName();
            const std::string identifier = locals.Declare(name);
            inputs += identifier + ", ";
            arguments += fmt::format(R"(, "{}": {})", CvStrToJSON(name), identifier);
            parameters += fmt::format("    ///   <param name=\"{}\" type=\"{}\">{}</param>\n", identifier,
                                      CvCharCase(CvJSONType(parameter.GetParamType()).Name, ccCapitalize),
                                      InOneLine(GetHTMLArgumentDocumentation(method, name)));
        }
        if (NeedsSession(FModuleType, method))
            arguments += R"(, "sessionHeader": _sessionManager.sessionHeader)";

        const auto [reply, description] = ReplyOf(method);
        FMethods += fmt::format(
            cMethod, fmt::arg("function", FMembers.Declare(CvCharCase(method.GetName(), ccCamelCase))),
            fmt::arg("inputs", inputs), fmt::arg("summary", SummaryOf(method)), fmt::arg("parameters", parameters),
            fmt::arg("reply", reply), fmt::arg("replyDescription", description),
            fmt::arg("module", CvStrToJSON(FModuleName)), fmt::arg("method", CvStrToJSON(method.GetName())),
            fmt::arg("arguments", arguments.erase(0, 1)));
        VisitSignature(method);
    }

    /// What `onSuccess` receives: nothing, the result itself, or one object with the result and the out parameters,
    /// which the JSON endpoint names in camel case.
    static std::pair<std::string, std::string> ReplyOf(const TRttiMethod& method) {
        std::vector<std::string> members;
        if (method.GetReturnType())
            members.push_back(CvCharCase(method.GetName() + "Result", ccCamelCase));
        for (const TRttiParameter& parameter : method.GetParameters())
            if (parameter.IsOutput())
                members.push_back(CvCharCase(parameter.GetName(), ccCamelCase));
        if (members.size() == static_cast<size_t>(method.GetReturnType() != nullptr))
            return {method.GetReturnType() ? "result" : "", ""};
        return {"reply", Concat("An object with the members ", Join(members, ", "), ".")};
    }

    void AddEvent(const TRttiProperty& event) {
        const std::string key = CvCharCase(event.GetName(), ccCamelCase);
        FEvents += fmt::format("    {}\"{}\": {{\"type\":\"server\", \"name\":\"{}\"}}\n", FEvents.empty() ? "" : ", ",
                               CvStrToJSON(key), CvStrToJSON(event.GetName()));
        FListeners += fmt::format(cListener, fmt::arg("function", FMembers.Declare(key)),
                                  fmt::arg("event", CvStrToJSON(key)), fmt::arg("summary", SummaryOf(event)));
        VisitInputs(event.GetPropertyType().GetParameters());
    }

    void VisitInputs(std::span<const TRttiParameter> parameters) {
        for (const TRttiParameter& parameter : parameters)
            if (!parameter.GetFlags().Contains(pfOut))
                Visit(&parameter.GetParamType());
    }

    void VisitSignature(const TRttiMethod& method) {
        VisitInputs(method.GetParameters());
        Visit(method.GetReturnType());
        for (const TRttiParameter& parameter : method.GetParameters())
            Visit(&parameter.GetParamType());
    }

    /// Defines every enumeration that can be reached from the type.
    void Visit(const TCvTypeInfo* type) {
        if (!type || !FVisited.insert(type).second)
            return;
        if (type->GetDataKind() == dkEnumeration)
            DefineEnumeration(*type);
        Visit(type->GetElementType());
        for (const TRttiProperty* member : type->GetDataMembers())
            if (member->IsWritable() || type->GetDataKind() == dkRecord)
                Visit(&member->GetPropertyType());
        for (const TRttiMethod* method : TOfferedMembers(*type, {invJSON}).Methods)
            VisitSignature(*method);
    }

    void DefineEnumeration(const TCvTypeInfo& type) {
        const std::string jsonName = CvJSONType(type).Name;
        if (!FEnumerationNames.insert(jsonName).second)
            return;
        const std::string name = FGlobals.Declare(jsonName);
        FEnumerations += Concat("var\n  ", name, " = {\n");
        for (const TCvEnumValue& value : type.GetEnumValues())
            FEnumerations += fmt::format("    {}\"{}\" : {}\n", &value == type.GetEnumValues().data() ? "" : ", ",
                                         CvStrToJSON(value.Name), value.Ordinal);
        FEnumerations += Concat("  }\nObject.freeze(", name, ");\n\n");
    }

    const TCvTypeInfo& FModuleType;
    std::string_view FModuleName;
    /// Those of the script, with the names that the client's runtime gives.
    TIdentifiers FGlobals{"EventTarget", "execMethod", "Object"};
    const std::string FConstructor;
    /// Those of the client object: its own members, and those that every object inherits, which the language and
    /// the runtime call on their own (a template literal calls `toString`).
    TIdentifiers FMembers{"events",
                          "sessionManager",
                          "active",
                          "name",
                          "addListener",
                          "constructor",
                          "__proto__",
                          "toString",
                          "toLocaleString",
                          "valueOf",
                          "hasOwnProperty",
                          "isPrototypeOf",
                          "propertyIsEnumerable",
                          "__defineGetter__",
                          "__defineSetter__",
                          "__lookupGetter__",
                          "__lookupSetter__"};
    std::set<std::string, std::less<>> FEnumerationNames;
    std::set<const TCvTypeInfo*> FVisited;
    std::string FEnumerations;
    std::string FEvents;
    std::string FMethods;
    std::string FListeners;
};

}  // namespace

std::string GenerateJS(const TCvAppServerCustomModule& module) {
    return TLibraryWriter(module.GetInstance()->ClassInfo(), module.GetModuleName()).Write();
}

}  // namespace corvane
