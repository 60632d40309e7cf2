#pragma once

// Reads what Serializer.h writes. Names are matched ignoring case, and unknown and read-only members are skipped.
// Enumerations and sets are also read from their numbers, and from {"asString": ...} or {"asInt": ...}.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/xml/Serializer.h"

namespace corvane {

/// Keeps alive the objects that were made while reading, which matters for those stored through a plain pointer.
using TCvObjectList = std::vector<std::shared_ptr<TObject>>;

/// A new value of that type. Raises ECvJSONParseError or ECvXMLParseError for a malformed text, EConvertError for a
/// value that does not fit, and ECvSerializeError; the last also when an object would be left without an owner
/// because there is no list.
TValue CvDeserialize(TCvSerializeFormat format, std::string_view text, const TCvTypeInfo& type,
                     TCvObjectList* createdObjects = nullptr);
/// The same into an object that exists. Members that the text does not name keep their values.
void CvDeserializeInto(TCvSerializeFormat format, std::string_view text, const TValue& object,
                       TCvObjectList* createdObjects = nullptr);

/// Needs platform/rtl/Reflection.h.
template <class T>
T CvDeserialize(TCvSerializeFormat format, std::string_view text, TCvObjectList* createdObjects = nullptr) {
    return CvDeserialize(format, text, TypeOf<T>(), createdObjects).template As<T>();
}

}  // namespace corvane
