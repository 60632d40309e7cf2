#include "platform/xml/Formats.h"

#include "platform/rtl/Text.h"

namespace corvane {

TCvDataSerializationFormatType GetDataSerializationFormat(std::string_view name) {
    for (const auto format : {sfJSON, sfXML, sfFormURLEncoded})
        if (CvSameText(name, CvDataSerializationFormatType[format]))
            return format;
    return name.empty() ? sfJSON : sfOther;
}

}  // namespace corvane
