#include "platform/xml/XSDateTime.h"

#include "platform/rtl/Reflection.h"
#include "platform/xml/Values.h"

namespace corvane {

void TXSDateTime::XSToNative(std::string_view text) {
    AsDateTime = CvXMLToDateTime(text);
}

void TXSDateTime::Describe(TCvTypeBuilder<TXSDateTime, TObject>& type) {
    type.Unit("System").SchemaDataType(sdtDateTime);
}

}  // namespace corvane
