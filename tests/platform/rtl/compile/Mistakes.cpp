// Each of these mistakes must stop the compiler with a message that says what is wrong.

#include "platform/rtl/Reflection.h"

using namespace corvane;

struct TUndescribed {};

class TCalc : public TDataModule {
public:
    int Add(int a, int b) { return a + b; }
    void Take(TUndescribed) {}
    std::function<void(int total)> OnTotal;

    static void Describe(TCvTypeBuilder<TCalc, TDataModule>& type) {
#if defined(TooFewNames)
        type.Published("Add", &TCalc::Add, "a");
#elif defined(TooManyNames)
        type.Published("Add", &TCalc::Add, "a", "b", "c");
#elif defined(EventNames)
        type.Event("OnTotal", &TCalc::OnTotal);
#elif defined(UndescribedType)
        type.Published("Take", &TCalc::Take, "value");
#elif defined(OutByValue)
        type.Published("Add", &TCalc::Add, "a", Out("b"));
#endif
    }
};
