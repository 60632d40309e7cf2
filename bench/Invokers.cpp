// A call without the network: finding the method, reading the arguments, calling it and writing the reply.

#include <benchmark/benchmark.h>

#include "examples/orders/Calc.h"
#include "ipc/uCvJSONInvoker.h"
#include "ipc/uCvSOAPInvoker.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

void CallJSON(benchmark::State& state, std::string_view method, std::string_view query, std::string json) {
    example::TCalc calc;
    TCvBodyContent body(std::move(json), "application/json");
    for ([[maybe_unused]] const auto run : state) {
        TCvJSONInvoker invoker(calc, "Calc", "http://tempuri.org/");
        invoker.Initialize(method, query, {}, &body);
        std::string mimeType = "application/json";
        benchmark::DoNotOptimize(invoker.Invoke(mimeType));
    }
}

void CallSOAP(benchmark::State& state, std::string_view method, std::string_view arguments) {
    example::TCalc calc;
    const TCvStringStream request(Concat(R"(<Envelope xmlns="http://schemas.xmlsoap.org/soap/envelope/"><Body><)",
                                         method, ">", arguments, "</", method, "></Body></Envelope>"));
    for ([[maybe_unused]] const auto run : state) {
        std::string reply;
        TCvXMLWriter response(reply);
        response.StartElement("Response", {});
        TCvSOAPInvoker invoker(calc, "Calc");
        invoker.Initialize(method, request, response);
        invoker.Invoke();
        response.EndElement("Response");
        benchmark::DoNotOptimize(reply);
    }
}

void JSONAddByQuery(benchmark::State& state) {
    CallJSON(state, "Add", "a=20&b=22", "");
}

void JSONAddByBody(benchmark::State& state) {
    CallJSON(state, "Add", "", R"({"a":20,"b":22})");
}

void SOAPAdd(benchmark::State& state) {
    CallSOAP(state, "Add", "<a>20</a><b>22</b>");
}

void JSONEcho(benchmark::State& state) {
    CallJSON(state, "Echo", "", Concat(R"({"text":")", std::string(state.range(0), 'x'), "\"}"));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void SOAPEcho(benchmark::State& state) {
    CallSOAP(state, "Echo", Concat("<text>", std::string(state.range(0), 'x'), "</text>"));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(JSONAddByQuery);
BENCHMARK(JSONAddByBody);
BENCHMARK(SOAPAdd);
BENCHMARK(JSONEcho)->RangeMultiplier(10)->Range(100'000, 10'000'000);
BENCHMARK(SOAPEcho)->RangeMultiplier(10)->Range(100'000, 10'000'000);

}  // namespace
}  // namespace corvane
