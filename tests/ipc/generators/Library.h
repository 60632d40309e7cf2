/*
 * Supplies the sample module and its types for the generator tests. Each Describe function
 * registers names, members and attributes with a type builder, and the tests compare generated
 * output with exactly these registrations. The methods return fixed or echoed values, because
 * their signatures matter more than their work.
 */
#pragma once

#include "ipc/uCvAppServer.h"
#include "platform/xml/Serializer.h"
#include "tests/support/Support.h"

/// A module that uses every kind of type and member.
namespace library {

using namespace corvane;

// Starts at 1 and skips 3, so a value can't be mistaken for a position in the list of names.
enum TGenre : std::uint8_t { Poetry = 1, Drama, Travel = 4 };

// A free function, since an enumeration can't hold a static Describe as the classes below do.
inline void Describe(TCvTypeBuilder<TGenre>& type) {
    type.Value("Poetry", Poetry).Value("Drama", Drama).Value("Travel", Travel);
}

struct TBook {
    std::string Title;
    TCvSet<TGenre> Genres;
    std::array<int, 3> Shelf{};
    TDateTime Added;
    std::optional<double> Price;
    std::vector<std::vector<std::string>> Index;

    static void Describe(TCvTypeBuilder<TBook>& type) {
        type.Field("Title", &TBook::Title);
        type.Field("Genres", &TBook::Genres);
        type.Field("Shelf", &TBook::Shelf);
        type.Field("Added", &TBook::Added);
        type.Field("Price", &TBook::Price);
        type.Field("Index", &TBook::Index);
    }
};

class TReader : public TObject {
public:
    int GetLoans() const { return 2; }

    std::string Name;
    std::shared_ptr<TReader> Sponsor;

    static void Describe(TCvTypeBuilder<TReader, TObject>& type) {
        type.Property("Name", &TReader::Name).With(SerializerHint("FullName"));
        type.Property("Sponsor", &TReader::Sponsor);
        type.Property("Loans", &TReader::GetLoans);
    }
};

class TLibrary : public TDataModule {
public:
    TBook GetBook(int) { return {"Odes", {Poetry, Travel}, {1, 2, 3}, EncodeDateTime({2024, 2, 29, 12}), {}, {{"a"}}}; }
    TBook CreateBook(const TBook& book) { return book; }
    std::vector<TBook> Search(const std::string&, int, bool, TGenre) { return {}; }
    std::vector<TBook> Search() { return {}; }
    std::shared_ptr<TReader> Enrol(std::shared_ptr<TReader> reader, TCvSessionHeader&) { return reader; }
    // The incoming value of books is ignored and both references are set to 7. Only Describe,
    // through Out, tells the two directions apart.
    void Count(int& books, int& readers) { books = readers = 7; }
    std::int64_t Upload(TStream& scan) { return scan.GetSize(); }
    std::shared_ptr<ICvSerializable> Settings(Variant, TValue) { return nullptr; }
    void SoapOnly() {}
    int GetLimit() const { return 3; }
    void SetLimit(int) {}

    std::function<void(TGenre genre, bool& handled)> OnArrival;

    static void Describe(TCvTypeBuilder<TLibrary, TDataModule>& type) {
        // The line feed, the carriage return and U+2028 each end a line in JavaScript. Copied
        // unchanged into a line comment of the client, the text after them would be read as code.
        type.With(CvDocumentation("Summary", "Lends\nbooks\r\nalert(1)\u2028alert(2)"));
        type.Published("GetBook", &TLibrary::GetBook, "id")
            .With(CvDocumentation("Summary", "One book."), CvDocumentation("Result", "The book."),
                  CvDocumentation("Exception:404", "Unknown."));
        type.Published("CreateBook", &TLibrary::CreateBook, "book").With(CvInvokableMethod(invAuthenticated, true));
        // The name Search is overloaded, so its address is ambiguous until Overload picks a
        // signature. This one must be registered before the overload without arguments, as calls
        // by name reach the first.
        type.Published("Search", Overload<std::vector<TBook>(const std::string&, int, bool, TGenre)>(&TLibrary::Search),
                       "text", "limit", "exact", "genre")
            .With(CvDocumentation("Argument:text:'*'", "What to look for."), CvDocumentation("Argument:limit:5", ""),
                  CvDocumentation("Argument:exact:False", ""), CvWebEvent());
        type.Published("Search", Overload<std::vector<TBook>()>(&TLibrary::Search));
        type.Published("Enrol", &TLibrary::Enrol, "reader", "header");
        type.Published("Count", &TLibrary::Count, "books", Out("readers"));
        type.Published("Upload", &TLibrary::Upload, "scan");
        type.Published("Settings", &TLibrary::Settings, "variant", "value");
        // Public methods need CvInvokableMethod to appear in the module's description, unlike the
        // Published ones above.
        type.Public("SoapOnly", &TLibrary::SoapOnly).With(CvInvokableMethod({invSOAP}, false));
        type.Public("GetLimit", &TLibrary::GetLimit);
        // The empty set closes the setter to every endpoint, while GetLimit stays reachable
        // through REST.
        type.Public("SetLimit", &TLibrary::SetLimit, "value").With(CvInvokableMethod({}, false));
        type.Property("Limit", &TLibrary::GetLimit, &TLibrary::SetLimit);
        type.Event("OnArrival", &TLibrary::OnArrival, "genre", Out("handled"))
            .With(CvDocumentation("Argument:genre", "Of the new book."));
    }

    // Declared last, so it is destroyed before OnArrival, the other member of this class.
    TCvAppServerModule Module{this, "Library"};
};

}  // namespace library
