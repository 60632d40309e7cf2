/*
 * Describes the documentation attributes to reflection. Their properties have getters only, so
 * they are read-only there, and are public, not published.
 */
#include "ipc/uCvAppServer/Attributes.h"

#include "platform/rtl/Reflection.h"

namespace corvane {

void CvNamespace::Describe(TCvTypeBuilder<CvNamespace, TCustomAttribute>& type) {
    type.Unit("uCvAppServer");
    type.Property("Prefix", &CvNamespace::GetPrefix).Visibility(mvPublic);
    type.Property("TargetNamespace", &CvNamespace::GetTargetNamespace).Visibility(mvPublic);
}

void CvDocumentation::Describe(TCvTypeBuilder<CvDocumentation, TCustomAttribute>& type) {
    type.Unit("uCvAppServer");
    type.Property("DocumentationType", &CvDocumentation::GetDocumentationType).Visibility(mvPublic);
    type.Property("Documentation", &CvDocumentation::GetDocumentation).Visibility(mvPublic);
}

void CvWebEvent::Describe(TCvTypeBuilder<CvWebEvent, TCustomAttribute>& type) {
    // There are no properties to describe: the presence of the attribute is all it says.
    type.Unit("uCvAppServer");
}

}  // namespace corvane
