#pragma once

#include "ipc/uCvInvoker.h"
#include "platform/xml/DOM.h"

namespace corvane {

/// Reads a SOAP 1.1 or 1.2 request, and appends the result and the output parameters to the response element.
/// Faults are the caller's to write.
class TCvSOAPInvoker : public TCvInvoker {
public:
    using TCvInvoker::TCvInvoker;

    TCvInvokableMethodType GetInvokeType() const override { return invSOAP; }

    /// An empty request leaves the arguments empty.
    void Initialize(std::string_view methodName, const TCvStringStream& request, TCvDOMElement responseElm);

protected:
    void DoInvoke(TValue& result) override;

private:
    void WriteValue(std::string_view name, const TValue& value) const;

    TCvDOMElement FResponseElm;
};

}  // namespace corvane
