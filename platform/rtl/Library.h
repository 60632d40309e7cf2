#pragma once

// Libraries that are bound at run time, by name: the seam between the three libraries and the platform's services.

#include <initializer_list>
#include <memory>
#include <string_view>
#include <typeinfo>

namespace corvane {

struct TEntryPoint {
    template <class Function>
    TEntryPoint(std::string_view name, Function* function)
        : Name(name), Signature(&typeid(Function)), Address(reinterpret_cast<void (*)()>(function)) {}

    /// A literal: it is not copied.
    std::string_view Name;
    const std::type_info* Signature;
    void (*Address)();
};

struct TLibraryImage;

/// Offers entry points under a library name, for as long as it lives.
///
/// The newest registration of a name is the one that loads. It takes the entry points that it does not list from the
/// one before it, and withholds those that it lists as null. One that lists none stands for a missing library.
class TLibraryRegistration {
public:
    TLibraryRegistration(std::string_view name, std::initializer_list<TEntryPoint> entryPoints);
    TLibraryRegistration(const TLibraryRegistration&) = delete;
    TLibraryRegistration& operator=(const TLibraryRegistration&) = delete;
    ~TLibraryRegistration();

    /// Whether any TLibrary holds it.
    bool IsLoaded() const { return FImage.use_count() > 1; }

private:
    std::shared_ptr<const TLibraryImage> FImage;
};

/// A loaded library. Thread-safe.
class TLibrary {
public:
    TLibrary() = default;
    /// Loads the library of that name, ignoring case. The object is empty when there is none.
    explicit TLibrary(std::string_view name);

    explicit operator bool() const { return FImage != nullptr; }

    /// Null when the library is not loaded or has no entry point of that name and type.
    template <class Function>
    Function* GetProcAddress(std::string_view name) const {
        return reinterpret_cast<Function*>(Find(name, typeid(Function)));
    }

private:
    using TAddress = void (*)();
    TAddress Find(std::string_view name, const std::type_info& signature) const;

    std::shared_ptr<const TLibraryImage> FImage;
};

}  // namespace corvane
