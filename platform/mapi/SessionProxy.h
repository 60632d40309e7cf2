#pragma once

#include "platform/com/AutoObject.h"
#include "platform/mapi/SessionInterfaces.h"
#include "platform/rtl/Component.h"

namespace corvane {

/// A component that stands for a session, which it makes when it is first needed.
class TCvMAPISessionProxy : public TComponent, public TComponentDispatch {
public:
    using TComponent::TComponent;

    /// Whether the session is logged on.
    virtual bool GetActive() const = 0;
    virtual void SetActive(bool active) = 0;

protected:
    virtual bool HasIntSession() const = 0;
    virtual TComPtr<ICvMAPISession> GetIntSession() = 0;
};

}  // namespace corvane
