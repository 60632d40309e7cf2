#pragma once

// An HTTP server as a component:
//
//   TCvHTTPServer server;
//   server.SetBindings({"http://localhost:8080/hello/"});
//   server.SetOnResponse([](TCvCustomHTTPServer&, TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
//       response.ContentType = "text/plain";
//       response.SetResponseText("Hello, " + request.RemoteIp);
//   });
//   server.SetActive(true);

#include "network/uCvHTTPServer/ApiBinding.h"
#include "network/uCvHTTPServer/Configuration.h"
#include "network/uCvHTTPServer/Request.h"
#include "network/uCvHTTPServer/Response.h"
#include "network/uCvHTTPServer/ResponseThread.h"
#include "network/uCvHTTPServer/Server.h"
