/*
 * Declares the factories for tables, property collections and fillable lists, which return
 * interface pointers only, so that callers never depend on the classes that implement them.
 */
#pragma once

#include "platform/mapi/Interfaces.h"
#include "platform/mapi/internal/Provider.h"

namespace corvane {

TComPtr<ICvMAPIProperties> CreateProperties(std::vector<TCvMAPIPropValue> values);

/// Empty lists to fill.
TComPtr<ICvMAPIPropList> CreatePropListObject();
TComPtr<ICvMAPIEntryIDList> CreateEntryIDListObject();
TComPtr<ICvMAPIPropValueList> CreatePropValueListObject();
TComPtr<ICvMAPIValueList> CreateValueListObject();

TComPtr<ICvMAPITable> CreateTable(std::initializer_list<TCvMAPIPropDef> columns, std::vector<TMailEntry> rows);

}  // namespace corvane
