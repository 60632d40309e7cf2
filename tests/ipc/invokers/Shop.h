/*
 * Declares small methods that each exercise a kind of parameter, result or failure, with the enum,
 * records and classes they exchange. The types carry their own Describe functions, through which
 * the invokers learn their members by name.
 */
#pragma once

// The module that the invokers' tests call.

#include "ipc/uCvInvoker.h"
#include "platform/rtl/Streams.h"

namespace corvane::test {

// The order matters: requests may give a state as 0, 1 or 2, and in a set the states count as 1, 2
// and 4.
enum TState : std::uint8_t { Open, Shipped, Cancelled };
void Describe(TCvTypeBuilder<TState>& type);

struct TOrder {
    int Id = 0;
    std::string Customer;
    TState State = Open;

    static void Describe(TCvTypeBuilder<TOrder>& type);
};

/// A record that no request can give: nothing makes its member.
struct TNoted {
    std::shared_ptr<IInterface> Note;

    static void Describe(TCvTypeBuilder<TNoted>& type);
};

struct TItem : TObject {
    TItem() { ++Alive; }
    ~TItem() override { --Alive; }

    static inline int Alive = 0;
    int Count = 0;
    // The destructor does not free Part, so whoever builds a nested item has to free the inner one
    // too.
    TItem* Part = nullptr;

    static void Describe(TCvTypeBuilder<TItem, TObject>& type);
};

struct TGift : TItem {
    std::string Note;

    static void Describe(TCvTypeBuilder<TGift, TItem>& type);
};

struct TTenantHeader : TCvInvokableMethodHeader {
    std::string Tenant;

    static void Describe(TCvTypeBuilder<TTenantHeader, TCvInvokableMethodHeader>& type);
};

class TShop : public TDataModule {
public:
    TShop();

    int Add(int a, int b) { return a + b; }
    int DivMod(int a, int b, int& remainder);
    void Nothing() {}
    // Throws after the arguments have been built, which lets a test check that they are freed even
    // when the call fails.
    void Fail(TItem&) { throw EAbort("no"); }
    template <class T>
    T Echo(T value) {
        return value;
    }
    // Has no result; the changed parameter is the reply, so "ab" comes back as "abab".
    void Twice(std::string& text) { text += text; }
    std::string Inspect(TItem* item);
    // Puts the type's name before the text, so a string 5 gives "string5" and shows how the
    // argument was understood.
    std::string Kind(TValue value) { return value.IsEmpty() ? "" : value.GetTypeInfo()->GetName() + value.ToString(); }
    std::uint64_t Mask(TCvSet<TState> states) { return states.Mask(); }
    int Sum(const std::vector<int>& values);
    std::string Tenant(TTenantHeader& header) { return header.Tenant; }
    // The declared type is the base class while the object is a TGift, so a reply shows which of
    // the two a serializer follows.
    std::shared_ptr<TItem> Make(bool really) { return really ? std::make_shared<TGift>() : nullptr; }
    std::string Upload(TStream& data);
    void UploadTwo(TStream& a, TStream& b) { CvAssert(a.GetSize() + b.GetSize() == 0); }
    std::shared_ptr<TStream> Download(std::string type, std::string& mimeType);
    TStream* Lend(TStream& data, std::string& mimeType);
    std::shared_ptr<TItem> Export(std::string type, std::string& mimeType);
    std::shared_ptr<IInterface> Opaque() { return std::make_shared<IInterface>(); }
    std::shared_ptr<ICvObject> Adapted() { return std::make_shared<TCvObjectAdapter<TItem>>(TItem()); }
    int Keep(const std::vector<TNoted>& noted) { return static_cast<int>(noted.size()); }
    int GetLevel() { return Level; }
    void SetLevel(int level) { Level = level; }

    // Backs both the Level and the Price property; tests expect the initial 3.
    int Level = 3;
    std::shared_ptr<TStream> File = std::make_shared<TMemoryStream>("PNG");
    std::function<void()> OnChange;

    static void Describe(TCvTypeBuilder<TShop, TDataModule>& type);
};

}  // namespace corvane::test
