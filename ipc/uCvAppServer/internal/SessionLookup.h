#pragma once

#include "ipc/uCvAppServer/internal/Endpoint.h"

namespace corvane {

/// Makes the session that the request names the calling thread's; without one, a request with Basic or Digest
/// credentials gets a temporary session. Only calls and "doc" requests look, and only where there is a manager.
void EstablishSession(const TEndpointCall& call);

}  // namespace corvane
