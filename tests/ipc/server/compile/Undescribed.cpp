// A module whose class has no Describe function of its own publishes only what its base does, which the compiler
// points out; an empty Describe says that this is meant.

#include "ipc/uCvAppServer.h"

using namespace corvane;

class TCalc : public TDataModule {
public:
    int Add(int a, int b) { return a + b; }

    static void Describe(TCvTypeBuilder<TCalc, TDataModule>& type) { type.Published("Add", &TCalc::Add, "a", "b"); }
};

class TScientificCalc : public TCalc {
public:
    double Root(double x) { return x; }

#if defined(MisspeltDescribe)
    static void Descibe(TCvTypeBuilder<TScientificCalc, TCalc>& type) {
        type.Published("Root", &TScientificCalc::Root, "x");
    }
#else
    static void Describe(TCvTypeBuilder<TScientificCalc, TCalc>&) {}
#endif

    TCvAppServerModule Module{this, "Calc"};
};
