#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "ipc/uCvAppServer.h"

namespace example {

using namespace corvane;

class TCalc : public TDataModule {
public:
    int Add(int a, int b) { return Narrow(std::int64_t{a} + b); }

    double Divide(double a, double b) {
        if (b == 0)
            throw EInvalidArgument("Division by zero!");
        return a / b;
    }

    std::string Echo(std::string text) { return text; }

    int DivMod(int a, int b, int& remainder) {
        if (b == 0)
            throw EInvalidArgument("Division by zero!");
        const int quotient = Narrow(std::int64_t{a} / b);
        remainder = a % b;
        return quotient;
    }

    static void Describe(TCvTypeBuilder<TCalc, TDataModule>& type) {
        type.With(CvDocumentation("Summary", "Arithmetic for everybody."));
        type.Published("Add", &TCalc::Add, "a", "b");
        type.Published("Divide", &TCalc::Divide, "a", "b");
        type.Published("Echo", &TCalc::Echo, "text");
        type.Published("DivMod", &TCalc::DivMod, "a", "b", Out("remainder"))
            .With(CvDocumentation("Summary", "Divide with remainder."));
    }

private:
    static int Narrow(std::int64_t value) {
        if (!std::in_range<int>(value))
            throw EInvalidArgument("The result does not fit in an integer!");
        return static_cast<int>(value);
    }

    TCvAppServerModule FModule{this, "Calc"};
};

}  // namespace example
