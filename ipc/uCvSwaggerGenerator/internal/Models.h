#pragma once

#include "ipc/uCvSwaggerGenerator.h"

namespace corvane {

/// Whether the type is described by a model of its own.
bool HasModel(const TCvTypeInfo& type);

/// Says in `target` which type it has: "type" and "format", "items" or "$ref". Adds the models that this needs.
void AddTypeReference(TCvJSONValue& target, TCvJSONValue& models, const TCvTypeInfo& type);

/// Adds a model without properties and returns it; null when there is one of that id already.
TCvJSONValue* AddEmptyModel(TCvJSONValue& models, std::string_view id);
void AddModelProperty(TCvJSONValue& model, TCvJSONValue& models, std::string_view name, const TCvTypeInfo& type);

}  // namespace corvane
