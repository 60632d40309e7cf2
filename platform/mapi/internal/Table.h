#pragma once

#include "platform/mapi/Interfaces.h"
#include "platform/mapi/internal/Provider.h"

namespace corvane {

TComPtr<ICvMAPIProperties> CreateProperties(std::vector<TCvMAPIPropValue> values);

TComPtr<ICvMAPITable> CreateTable(std::initializer_list<TCvMAPIPropDef> columns, std::vector<TMailEntry> rows);

}  // namespace corvane
