#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"

namespace corvane {

/// A date-time as an object, so that a member of this class can be null.
class TXSDateTime : public TObject {
public:
    TXSDateTime() = default;
    explicit TXSDateTime(TDateTime value) : AsDateTime(value) {}

    /// Reads the text of an xsd:dateTime. Raises EConvertError.
    void XSToNative(std::string_view text);

    TDateTime AsDateTime;

    static void Describe(TCvTypeBuilder<TXSDateTime, TObject>& type);
};

}  // namespace corvane
