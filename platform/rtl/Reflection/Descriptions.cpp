// The descriptions of the run-time library's own classes.

#include "platform/rtl/Reflection.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

namespace corvane {
namespace {

constexpr std::string_view cUnit = "System";

}  // namespace

void TObject::Describe(TCvTypeBuilder<TObject>& type) {
    type.Unit(cUnit);
}

void TCustomAttribute::Describe(TCvTypeBuilder<TCustomAttribute, TObject>& type) {
    type.Unit(cUnit);
}

void TPersistent::Describe(TCvTypeBuilder<TPersistent, TObject>& type) {
    type.Unit(cUnit);
}

void TComponent::Describe(TCvTypeBuilder<TComponent, TPersistent>& type) {
    type.Unit(cUnit);
    type.Property("Name", &TComponent::GetName, &TComponent::SetName).NotStored();
    type.Property("Tag", &TComponent::Tag).Default(0);
}

void TDataModule::Describe(TCvTypeBuilder<TDataModule, TComponent>& type) {
    type.Unit(cUnit);
}

void TStringList::Describe(TCvTypeBuilder<TStringList, TPersistent>& type) {
    type.Unit(cUnit);
    type.Property("Strings", &TStringList::Lines);
}

void TStream::Describe(TCvTypeBuilder<TStream, TObject>& type) {
    type.Unit(cUnit).SchemaDataType(sdtBase64Binary);
}

void TMemoryStream::Describe(TCvTypeBuilder<TMemoryStream, TStream>& type) {
    type.Unit(cUnit);
}

void TFileStream::Describe(TCvTypeBuilder<TFileStream, TStream>& type) {
    type.Unit(cUnit);
}

}  // namespace corvane
