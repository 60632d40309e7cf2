#pragma once

#include "ipc/uCvJSONInvoker.h"

namespace corvane {

enum TCvRESTInvokeType : std::uint8_t { restGet, restCreate, restUpdate, restDelete, restPartialUpdate };

/// A JSON invoker that derives the method's name from a verb and a resource: `restGet` of "order" calls `GetOrder`.
class TCvRESTInvoker : public TCvJSONInvoker {
public:
    using TCvJSONInvoker::TCvJSONInvoker;

    TCvInvokableMethodType GetInvokeType() const override { return invREST; }

    /// `methodOrPropertyName` goes in as the resource, and comes out as the name that was derived from it. When no
    /// such name exists, the member named like the resource is called.
    void Initialize(TCvRESTInvokeType verb, std::string& methodOrPropertyName, std::string_view queryParams,
                    std::string_view pathParams, ICvBodyContent* body);

    /// The member that a request of the verb for the resource reaches, which `Initialize` calls; `methodOrPropertyName`
    /// comes out as `Initialize` leaves it. Descriptions ask it which route reaches a method.
    TCvModuleMember Resolve(TCvRESTInvokeType verb, std::string& methodOrPropertyName) const;
};

}  // namespace corvane
