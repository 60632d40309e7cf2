#include "platform/com/Unknown.h"

namespace corvane {
namespace {

HRESULT QueryIdentity(IUnknown& self, const TGUID& iid, TComPtr<IUnknown>& object) {
    object = iid == IUnknown::IID ? &self : nullptr;
    return object ? S_OK : E_NOINTERFACE;
}

}  // namespace

HRESULT TUncountedObject::QueryInterface(const TGUID& iid, TComPtr<IUnknown>& object) {
    return QueryIdentity(*this, iid, object);
}

HRESULT TInterfacedObject::QueryInterface(const TGUID& iid, TComPtr<IUnknown>& object) {
    return QueryIdentity(*this, iid, object);
}

std::uint32_t TInterfacedObject::Release() {
    const std::uint32_t count = --FCount;
    if (count == 0) {
        FCount = 1;  // the destructor may take and drop references of its own
        delete this;
    }
    return count;
}

}  // namespace corvane
