#pragma once

#include "ipc/uCvAppServer.h"
#include "platform/xml/Serializer.h"

/// A module whose legal C++ names and documentation trip up naive description writers: parameters and an enumeration
/// named like JavaScript's reserved words, methods named like the client object's own members, a default that does
/// not fit its parameter, an interface of a namespace of its own, header classes, names that differ only in case, and
/// replies that are more than one value.
namespace quirks {

using namespace corvane;

// A legal C++ name that JavaScript reserves.
enum let : std::uint8_t { Early, Late };

inline void Describe(TCvTypeBuilder<let>& type) {
    type.Value("Early", Early).Value("Late", Late);
}

/// A note that writes itself, in a namespace that is not the service's.
class INote : public ICvSerializable {
public:
    static void Describe(TCvTypeBuilder<INote>& type) { type.With(CvNamespace("note", "urn:corvane:notes")); }
};

class TNote : public TObject, public INote {
public:
    std::string Serialize(TCvSerializeFormat format, const TCvSerializeOptions& options) override {
        if (format == sfJSON)
            return options.ExcludeRoot ? R"("text":"kept")" : R"({"text":"kept"})";
        return "<text>kept</text>";
    }
};

/// Travels both ways beside the arguments.
class TTrace : public TCvInvokableMethodHeader {
public:
    std::string Id;

    static void Describe(TCvTypeBuilder<TTrace, TCvInvokableMethodHeader>& type) {
        type.With(CvInvokableMethodHeader(shdInOut));
        type.Property("Id", &TTrace::Id);
    }
};

/// Tells the client what went wrong.
class TFaultDetail : public TCvInvokableMethodHeader {
public:
    std::string Reason;

    static void Describe(TCvTypeBuilder<TFaultDetail, TCvInvokableMethodHeader>& type) {
        type.Property("Reason", &TFaultDetail::Reason);
    }
};

class TQuirks : public TDataModule {
public:
    int Within(int in, int klass) { return in + klass; }
    std::string Make(const std::string& fresh, bool fallback) { return fallback ? "default" : fresh; }
    void Callbacks(int onSuccess, int onError, int execMethod) { (void)(onSuccess + onError + execMethod); }
    let When(let arguments) { return arguments; }
    std::string Name() { return "quirks"; }
    bool Active() { return true; }
    int Events() { return 0; }
    int events() { return 1; }
    int Limit(int id, const std::string& text) { return id + static_cast<int>(text.size()); }
    int DivMod(int a, int b, int& remainder) {
        remainder = a % b;
        return a / b;
    }
    std::shared_ptr<INote> Note() { return std::make_shared<TNote>(); }
    std::string Traced(TTrace& trace) { return trace.Id; }
    void Checked() {}
    int Count() { return 1; }
    int count() { return 2; }
    std::string ToString() { return "quirks"; }
    int Store(const std::string& name, int& total, std::string& tag) {
        total += static_cast<int>(name.size());
        tag = "t-" + name;
        return 5;
    }
    std::vector<std::array<int, 2>> Pairs() { return {{1, 2}, {3, 4}}; }

    std::function<void(let when)> OnName;

    static void Describe(TCvTypeBuilder<TQuirks, TDataModule>& type) {
        type.Published("Within", &TQuirks::Within, "in", "class");
        type.Published("Make", &TQuirks::Make, "new", "default");
        type.Published("Callbacks", &TQuirks::Callbacks, "onSuccess", "onError", "execMethod");
        type.Published("When", &TQuirks::When, "arguments");
        type.Published("Name", &TQuirks::Name);
        type.Published("Active", &TQuirks::Active);
        type.Published("Events", &TQuirks::Events);
        type.Published("events", &TQuirks::events);
        type.Published("Limit", &TQuirks::Limit, "id", "text")
            .With(CvDocumentation("Argument:id:many", "How many."), CvDocumentation("Argument:text:'all'", "Which."));
        type.Published("DivMod", &TQuirks::DivMod, "a", "b", Out("remainder"));
        type.Published("Note", &TQuirks::Note);
        type.Published("Traced", &TQuirks::Traced, "trace");
        type.Published("Checked", &TQuirks::Checked)
            .With(CvInvokableMethodHeader(TypeOf<TTrace>(), shdIn),
                  CvInvokableMethodHeader(TypeOf<TFaultDetail>(), shdFault));
        type.Published("Count", &TQuirks::Count);
        type.Published("count", &TQuirks::count);
        type.Published("ToString", &TQuirks::ToString);
        type.Published("Store", &TQuirks::Store, "name", "total", Out("tag"));
        type.Published("Pairs", &TQuirks::Pairs);
        type.Event("OnName", &TQuirks::OnName, "when");
    }

    TCvAppServerModule Module{this, "Quirks"};
};

}  // namespace quirks
