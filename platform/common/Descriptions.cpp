// What the type model knows of cvcommon's own types.

#include "platform/common/Encoding.h"
#include "platform/common/Objects.h"
#include "platform/common/System.h"
#include "platform/rtl/Reflection.h"

namespace corvane {
namespace {

constexpr std::string_view cUnit = "System";

}  // namespace

void TCvObject::Describe(TCvTypeBuilder<TCvObject, TObject>& type) {
    type.Unit(cUnit);
}

void TCvComponent::Describe(TCvTypeBuilder<TCvComponent, TComponent>& type) {
    type.Unit(cUnit);
}

void TCvStringStream::Describe(TCvTypeBuilder<TCvStringStream, TMemoryStream>& type) {
    type.Unit(cUnit);
}

void TCvFileVersionInfo::Describe(TCvTypeBuilder<TCvFileVersionInfo>& type) {
    type.Field("CompanyName", &TCvFileVersionInfo::CompanyName);
    type.Field("FileDescription", &TCvFileVersionInfo::FileDescription);
    type.Field("ProductName", &TCvFileVersionInfo::ProductName);
    type.Field("FileVersion", &TCvFileVersionInfo::FileVersion);
    type.Field("ProductVersion", &TCvFileVersionInfo::ProductVersion);
    type.Field("LegalCopyright", &TCvFileVersionInfo::LegalCopyright);
}

}  // namespace corvane
