#pragma once

#include <memory>

#include "ipc/uCvInvoker.h"

namespace corvane {

class TCvAppServerSession;

/// Names the class of the header that a method receives.
class CvSOAPHeader : public CvInvokableMethodHeader {
public:
    explicit CvSOAPHeader(const TCvTypeInfo& soapHeaderClass) : CvInvokableMethodHeader(soapHeaderClass, shdIn) {}
};

/// A session header that also knows the session that it names.
class TCvAppServerSessionHeader : public TCvSessionHeader {
public:
    /// Null when it names none.
    const std::shared_ptr<TCvAppServerSession>& GetSession() const { return FSession; }

    static void Describe(TCvTypeBuilder<TCvAppServerSessionHeader, TCvSessionHeader>& type);

private:
    friend class TCvAppServerCustomModule;

    std::shared_ptr<TCvAppServerSession> FSession;
};

}  // namespace corvane
