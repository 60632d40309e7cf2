#pragma once

// Notes for the generators of service descriptions. They are attached with `With`.

#include <string>
#include <string_view>

#include "platform/rtl/TypeInfo.h"

namespace corvane {

/// The XML namespace of an interface type.
class CvNamespace : public TCustomAttribute {
public:
    CvNamespace(std::string_view prefix, std::string_view targetNamespace)
        : FPrefix(prefix), FTargetNamespace(targetNamespace) {}

    const std::string& GetPrefix() const { return FPrefix; }
    const std::string& GetTargetNamespace() const { return FTargetNamespace; }

    static void Describe(TCvTypeBuilder<CvNamespace, TCustomAttribute>& type);

private:
    std::string FPrefix;
    std::string FTargetNamespace;
};

/// A text for the reader of a description, under a key such as "Summary", "Description", "Result", "Argument:name",
/// "Argument:name:default" or "Exception:404".
class CvDocumentation : public TCustomAttribute {
public:
    CvDocumentation(std::string_view documentationType, std::string_view documentation)
        : FDocumentationType(documentationType), FDocumentation(documentation) {}

    const std::string& GetDocumentationType() const { return FDocumentationType; }
    const std::string& GetDocumentation() const { return FDocumentation; }

    static void Describe(TCvTypeBuilder<CvDocumentation, TCustomAttribute>& type);

private:
    std::string FDocumentationType;
    std::string FDocumentation;
};

/// Marks an event that is meant for remote clients.
class CvWebEvent : public TCustomAttribute {
public:
    static void Describe(TCvTypeBuilder<CvWebEvent, TCustomAttribute>& type);
};

}  // namespace corvane
