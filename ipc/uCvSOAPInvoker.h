#pragma once

#include "ipc/uCvInvoker.h"
#include "platform/xml/XMLWriter.h"

namespace corvane {

/// Reads a SOAP 1.1 or 1.2 request, and writes the result and the output parameters as elements into the one that the
/// response writer has open. Faults are the caller's to write; the response is then incomplete.
class TCvSOAPInvoker : public TCvInvoker {
public:
    using TCvInvoker::TCvInvoker;

    TCvInvokableMethodType GetInvokeType() const override { return invSOAP; }

    /// An empty request leaves the arguments empty.
    void Initialize(std::string_view methodName, const TCvStringStream& request, TCvXMLWriter& response);

protected:
    void DoInvoke(TValue& result) override;

private:
    void WriteValue(std::string_view name, const TValue& value) const;

    TCvXMLWriter* FResponse = nullptr;
};

}  // namespace corvane
