#pragma once

// Publishes a program's methods as SOAP, JSON, JSONP and REST:
//
//   class TCalc : public TDataModule {
//   public:
//       int Add(int a, int b) { return a + b; }
//
//       static void Describe(TCvTypeBuilder<TCalc, TDataModule>& type) { type.Published("Add", &TCalc::Add, "a", "b");
//       }
//   };
//
//   TCalc calc;
//   TCvAppServer server;
//   RegisterAppServerModule(calc, "Calc");
//   server.SetActive(true);  // http://localhost:8080/localserver/json/Calc/Add?a=1&b=2
//   Application().Run();
//
// Nothing is logged until the log has somewhere to go:
//
//   TCvLogger::Root().AddAppender(std::make_shared<TCvConsoleAppender>());  // warnings and errors to stderr
//   TCvLogger::Root().SetLevel(llDebug);                                     // and each request

#include "ipc/uCvAppServer/Attributes.h"
#include "ipc/uCvAppServer/Module.h"
#include "ipc/uCvAppServer/QueryParams.h"
#include "ipc/uCvAppServer/Registry.h"
#include "ipc/uCvAppServer/Server.h"
#include "ipc/uCvAppServer/Session.h"
#include "ipc/uCvAppServer/SessionHeader.h"
#include "ipc/uCvAppServer/SessionManager.h"
#include "ipc/uCvAppServer/Types.h"
#include "ipc/uCvInvoker.h"
#include "platform/common/Logging.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Reflection.h"
