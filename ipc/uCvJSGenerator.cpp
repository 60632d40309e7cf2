#include "ipc/uCvJSGenerator.h"

#include <fmt/core.h>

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

function {module}() {{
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
{parameters}    ///   <param name="onSuccess({outputs})" type="function"></param>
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
    this.addListener(this.events.{function}, onEvent);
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

class TLibraryWriter {
public:
    TLibraryWriter(const TCvTypeInfo& moduleType, std::string_view moduleName)
        : FModuleType(moduleType), FModuleName(moduleName) {}

    std::string Write() {
        const TOfferedMembers members(FModuleType, {invJSON});
        for (const TRttiMethod* method : members.Callable())
            AddMethod(*method);
        for (const TRttiProperty* event : members.Events)
            AddEvent(*event);
        const std::string library =
            fmt::format(cLibrary, fmt::arg("enumerations", FEnumerations), fmt::arg("module", FModuleName),
                        fmt::arg("summary", SummaryOf(FModuleType)), fmt::arg("events", FEvents),
                        fmt::arg("methods", FMethods), fmt::arg("listeners", FListeners));
        return ReplaceAll(library, "\n", "\r\n");
    }

private:
    void AddMethod(const TRttiMethod& method) {
        std::string inputs;
        std::string parameters;
        std::string arguments;
        std::vector<std::string> outputs;
        if (method.GetReturnType())
            outputs.emplace_back("Result");
        for (const TRttiParameter& parameter : method.GetParameters()) {
            const std::string& name = parameter.GetName();
            if (parameter.IsOutput())
                outputs.push_back(name);
            if (parameter.GetFlags().Contains(pfOut))
                continue;
            inputs += name + ", ";
            arguments += fmt::format(R"(, "{0}": {0})", name);
            parameters += fmt::format("    ///   <param name=\"{}\" type=\"{}\">{}</param>\n", name,
                                      CvCharCase(CvJSONType(parameter.GetParamType()).Name, ccCapitalize),
                                      InOneLine(GetHTMLArgumentDocumentation(method, name)));
        }
        if (NeedsSession(FModuleType, method))
            arguments += R"(, "sessionHeader": _sessionManager.sessionHeader)";

        FMethods += fmt::format(cMethod, fmt::arg("function", CvCharCase(method.GetName(), ccCamelCase)),
                                fmt::arg("inputs", inputs), fmt::arg("summary", SummaryOf(method)),
                                fmt::arg("parameters", parameters), fmt::arg("outputs", Join(outputs, ", ")),
                                fmt::arg("module", FModuleName), fmt::arg("method", method.GetName()),
                                fmt::arg("arguments", arguments.erase(0, 1)));
        VisitSignature(method);
    }

    void AddEvent(const TRttiProperty& event) {
        const std::string function = CvCharCase(event.GetName(), ccCamelCase);
        FEvents += fmt::format("    {}\"{}\": {{\"type\":\"server\", \"name\":\"{}\"}}\n", FEvents.empty() ? "" : ", ",
                               function, event.GetName());
        FListeners += fmt::format(cListener, fmt::arg("function", function), fmt::arg("summary", SummaryOf(event)));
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
        const std::string name = CvJSONType(type).Name;
        const std::string opening = Concat("var\n  ", name, " = {\n");
        if (Contains(FEnumerations, opening))
            return;
        FEnumerations += opening;
        for (const TCvEnumValue& value : type.GetEnumValues())
            FEnumerations += fmt::format("    {}\"{}\" : {}\n", &value == type.GetEnumValues().data() ? "" : ", ",
                                         CvStrToJSON(value.Name), value.Ordinal);
        FEnumerations += Concat("  }\nObject.freeze(", name, ");\n\n");
    }

    const TCvTypeInfo& FModuleType;
    std::string_view FModuleName;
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
