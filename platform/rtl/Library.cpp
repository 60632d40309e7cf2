/*
 * Keeps a process-wide list of registered images and binds libraries to them by name. The list
 * holds plain pointers: a registration owns its image and removes it from the list before letting
 * go, while each loaded TLibrary shares ownership.
 */
#include "platform/rtl/Library.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rtl/Immortal.h"
#include "platform/rtl/Sync.h"
#include "platform/rtl/Text.h"

namespace corvane {

struct TLibraryImage : std::enable_shared_from_this<TLibraryImage> {
    std::string Name;
    /// The first of a name counts.
    std::vector<TEntryPoint> EntryPoints;
};

namespace {

using TImages = std::vector<const TLibraryImage*>;

TCvThreadSafeObject<TImages>& Images() {
    static TImmortal<TCvThreadSafeObject<TImages>> images;
    return *images;
}

const TLibraryImage* Newest(const TImages& images, std::string_view name) {
    const auto found =
        std::find_if(images.rbegin(), images.rend(), [&](auto* image) { return CvSameText(image->Name, name); });
    return found == images.rend() ? nullptr : *found;
}

}  // namespace

TLibraryRegistration::TLibraryRegistration(std::string_view name, std::initializer_list<TEntryPoint> entryPoints) {
    const auto image = std::make_shared<TLibraryImage>();
    image->Name = name;
    image->EntryPoints = entryPoints;
    const auto images = Images().Lock();
    // The older entries are copied behind the new ones, and Find takes the first match. With f
    // listed as null over an older f and g, f is withheld and g is found.
    if (const TLibraryImage* older = Newest(*images, name); older && !image->EntryPoints.empty())
        image->EntryPoints.insert(image->EntryPoints.end(), older->EntryPoints.begin(), older->EntryPoints.end());
    images->push_back(image.get());
    FImage = image;
}

TLibraryRegistration::~TLibraryRegistration() {
    // An older registration of the name, if still listed, becomes the newest again. Libraries
    // already loaded keep this image.
    std::erase(*Images().Lock(), FImage.get());
}

TLibrary::TLibrary(std::string_view name) {
    // Held until the image is shared, so that its registration cannot drop it in between.
    const auto images = Images().Lock();
    if (const TLibraryImage* image = Newest(*images, name); image && !image->EntryPoints.empty())
        FImage = image->shared_from_this();
}

TLibrary::TAddress TLibrary::Find(std::string_view name, const std::type_info& signature) const {
    if (!FImage)
        return nullptr;
    const auto found = std::ranges::find(FImage->EntryPoints, name, &TEntryPoint::Name);
    // The exact type must match, since GetProcAddress casts the address back to it.
    return found != FImage->EntryPoints.end() && *found->Signature == signature ? found->Address : nullptr;
}

}  // namespace corvane
