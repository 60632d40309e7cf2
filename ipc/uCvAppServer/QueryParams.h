#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/xml/JSON.h"

namespace corvane {

/// A query string as a JSON object. A value is null, a number, true or false, an array or an object when it reads as
/// one, and otherwise text. The object is built only when a parameter that exists is asked for. For one thread.
class TCvAppServerQueryParams {
public:
    TCvAppServerQueryParams() = default;
    /// The text must outlive the object. Raises Exception for a parameter without a name.
    explicit TCvAppServerQueryParams(std::string_view queryString);

    bool IsEmpty() const { return FData.empty(); }
    /// The query string as it was sent.
    std::string_view GetData() const { return FData; }

    /// Null when there is none.
    const TCvJSONValue* FindMember(std::string_view memberName) const;
    /// The value on a path such as "$.sessionHeader.sessionId"; null, or else an exception, when there is none.
    const TCvJSONValue* SelectNode(std::string_view nodePath, bool raiseIfNotFound = false) const;
    /// The text of a parameter; empty, or else ECvHTTPException with 400, when there is none.
    std::string ValueOfField(std::string_view fieldName, bool raiseIfNotFound = false) const;

private:
    const TCvJSONDocument& GetObject() const;

    std::string_view FData;
    mutable std::optional<TCvJSONDocument> FObj;
};

}  // namespace corvane
