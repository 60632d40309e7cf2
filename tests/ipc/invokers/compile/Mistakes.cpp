// Each of these members cannot be called by any protocol, so publishing it must stop the compiler with a message that
// says why, in an instantiation that names the member's signature and the type.

#include <array>
#include <memory>
#include <vector>

#include "ipc/uCvAppServer.h"

using namespace corvane;

class TNoDefault : public TObject {
public:
    explicit TNoDefault(int size) : Size(size) {}

    int Size;
};

class TShelf : public TDataModule {
public:
    int Count(std::array<int, 3> slots) { return static_cast<int>(slots.size()); }
    std::array<int, 3> Slots() { return {}; }
    void Adopt(TComponent* component) { (void)component; }
    void Note(std::shared_ptr<IInterface> note) { (void)note; }
    void Notes(const std::vector<std::shared_ptr<IInterface>>& notes) { (void)notes; }
    void Boxes(const std::vector<std::shared_ptr<TNoDefault>>& boxes) { (void)boxes; }
    void Rows(const std::vector<std::array<int, 3>>& rows) { (void)rows; }
    void Label(const char* text) { (void)text; }
    std::vector<std::array<int, 2>> Pairs() { return {}; }

    static void Describe(TCvTypeBuilder<TShelf, TDataModule>& type) {
#if defined(ArrayParameter)
        type.Published("Count", &TShelf::Count, "slots");
#elif defined(ArrayResult)
        type.Public("Slots", &TShelf::Slots).With(CvInvokableMethod({invJSON}, false));
#elif defined(ComponentParameter)
        type.Published("Adopt", &TShelf::Adopt, "component");
#elif defined(InterfaceParameter)
        type.Published("Note", &TShelf::Note, "note");
#elif defined(OfferedInterfaceParameter)
        type.Public("Note", &TShelf::Note, "note").With(CvInvokableMethod(invAuthenticated, false));
#elif defined(InterfacesParameter)
        type.Published("Notes", &TShelf::Notes, "notes");
#elif defined(NoDefaultsParameter)
        type.Published("Boxes", &TShelf::Boxes, "boxes");
#elif defined(ArraysParameter)
        type.Published("Rows", &TShelf::Rows, "rows");
#elif defined(CharPointerParameter)
        type.Published("Label", &TShelf::Label, "text");
#else
        // Without a mistake it compiles, which keeps the checks above honest: a public member that no protocol is
        // offered may take what none can make, and a vector of arrays can be sent.
        type.Public("Note", &TShelf::Note, "note");
        type.Public("Slots", &TShelf::Slots);
        type.Published("Pairs", &TShelf::Pairs);
#endif
    }
};
