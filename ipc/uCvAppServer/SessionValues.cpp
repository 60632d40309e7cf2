#include "ipc/uCvAppServer/SessionValues.h"

#include <utility>

#include "ipc/uCvAppServer/internal/Secrets.h"
#include "platform/common/Logging.h"

namespace corvane {

TValue TCvAppServerValues::GetValue(std::string_view name) const {
    const auto values = FDictionary.Lock();
    const auto found = values->find(name);
    return found == values->end() ? TValue() : found->second;
}

bool TCvAppServerValues::HasValue(std::string_view name) const {
    const TValue value = GetValue(name);
    switch (value.GetDataKind()) {
        case dkClass: return value.AsObject() != nullptr;
        case dkInterface: return value.AsInterface() != nullptr;
        case dkVariant: return !value.AsVariant().IsEmpty();
        default: return !value.IsEmpty();
    }
}

void TCvAppServerValues::SetValue(std::string_view name, TValue value) {
    if (FLogger.IsEnabled(llDebug)) {
        if (value.IsEmpty())
            FLogger.Debug("{}.ClearValue({})", LogName(), name);
        else
            FLogger.Debug("{}.SetValue({}, {})", LogName(), name, MaskValue(name, value.ToString()));
    }
    // What is replaced ends after the lock is free, since its destructor may do anything.
    TDictionary::node_type replaced;
    const auto values = FDictionary.Lock();
    if (const auto found = values->find(name); found != values->end())
        replaced = values->extract(found);
    if (!value.IsEmpty())
        values->emplace(name, value);  // a copy, in case it is borrowed
}

void TCvAppServerValues::ClearValues() {
    TDictionary cleared;
    FDictionary.Lock()->swap(cleared);
}

}  // namespace corvane
