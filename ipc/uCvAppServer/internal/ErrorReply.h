#pragma once

#include <exception>

#include "ipc/uCvAppServer/internal/Endpoint.h"

namespace corvane {

/// Turns what an endpoint raised into the reply's status and a body in the format that the reply's content type and
/// the route call for: JSON, a SOAP fault, XML, HTML, a JSONP call or plain text. Logs it, and lets `OnException`
/// change the reply.
void AnswerError(const TEndpointCall& call, const std::exception& error);

}  // namespace corvane
