// Each of these members cannot be called by any protocol, so publishing it must stop the compiler with a message that
// says why, in an instantiation that names the member's signature and the type.

#include <array>

#include "ipc/uCvAppServer.h"

using namespace corvane;

class TShelf : public TDataModule {
public:
    int Count(std::array<int, 3> slots) { return static_cast<int>(slots.size()); }
    std::array<int, 3> Slots() { return {}; }
    void Adopt(TComponent* component) { (void)component; }
    void Note(std::shared_ptr<IInterface> note) { (void)note; }

    static void Describe(TCvTypeBuilder<TShelf, TDataModule>& type) {
#if defined(ArrayParameter)
        type.Published("Count", &TShelf::Count, "slots");
#elif defined(ArrayResult)
        type.Public("Slots", &TShelf::Slots).With(CvInvokableMethod({invJSON}, false));
#elif defined(ComponentParameter)
        type.Published("Adopt", &TShelf::Adopt, "component");
#elif defined(InterfaceParameter)
        type.Published("Note", &TShelf::Note, "note");
#else
        // Without a mistake it compiles, which keeps the checks above honest.
        (void)type;
#endif
    }
};
