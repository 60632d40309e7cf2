// Where the static content comes from: the web root, its cache folder and the archives.

#include <algorithm>
#include <filesystem>
#include <set>

#include "ipc/uCvAppServer/Registry.h"
#include "ipc/uCvAppServer/StaticContent.h"
#include "platform/common/Logging.h"
#include "platform/common/System.h"
#include "platform/rtl/Files.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The drive letter makes NamesNothing true for this root, so PrepareCacheFolder is not called for
// it.
constexpr std::string_view cDefaultRoot = "c:\\inetpub\\";

bool HasDriveLetter(std::string_view path) {
    return path.size() >= 2 && IsLetter(path[0]) && path[1] == ':';
}

std::string OwnCacheFolder() {
    return ".V" + CvFileVersionInfo().FileVersion;
}

// Accepts this program's own folder whatever its version looks like, and otherwise ".V" followed
// by a digit and then digits or dots. ".V1.2.3" is a cache folder; ".V" and ".Views" are not, and
// so are not removed as old caches.
bool IsCacheFolder(std::string_view name) {
    const auto isVersion = [](std::string_view text) {
        return !text.empty() && IsDigit(text.front()) &&
               text.find_first_not_of("0123456789.") == std::string_view::npos;
    };
    return name == OwnCacheFolder() || (name.starts_with(".V") && isVersion(name.substr(2)));
}

/// The path, which ends in the separator, up to its first cache folder.
std::string AboveCacheFolder(const std::string& path, char separator) {
    // The segments are views into the path, so their addresses tell where to cut:
    // "/srv/www/.V1.2/" becomes "/srv/www/". When the cache folder comes first, nothing is left
    // before it, and "./" stands in because an empty text would name no folder.
    for (const std::string_view segment : CvTokenize(path, separator))
        if (IsCacheFolder(segment))
            return segment.data() == path.data() ? "./" : std::string(path.data(), segment.data());
    return path;
}

/// In alphabetical order; none when the folder cannot be read.
std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    // With an error code, a failure to open or to advance gives the end iterator instead of an
    // exception. The loop then stops and the names found so far are returned.
    for (fs::directory_iterator entry(folder, error); entry != fs::directory_iterator(); entry.increment(error))
        names.insert(entry->path().filename());
    return names;
}

/// A cache is a convenience: what cannot be removed or created here does not keep anything from being served.
void PrepareCacheFolder(const std::string& root) {
    std::error_code ignored;
    // NamesIn has collected the names before the first removal, so deleting folders does not
    // disturb a directory iteration in progress.
    for (const std::string& name : NamesIn(root))
        if (IsCacheFolder(name) && name != OwnCacheFolder() && DirectoryExists(root + name))
            fs::remove_all(root + name, ignored);
    fs::create_directories(root + OwnCacheFolder(), ignored);
}

// Zip files start with the letters "PK", and the first one is enough for this quick test. An empty
// file reads zero bytes and fails it.
bool LooksLikeZip(const std::string& fileName) {
    std::byte first[1]{};
    return TFileStream(fileName, fmOpenRead).Read(first) == 1 && first[0] == std::byte{'P'};
}

}  // namespace

TCvAppServerStaticContent::TCvAppServerStaticContent(TMultiReadExclusiveWriteSynchronizer& fileSystemLock)
    : FFileSystemLock(fileSystemLock), FWebServerRootDir(cDefaultRoot) {}

bool TCvAppServerStaticContent::NamesNothing(std::string_view path) {
    return path.empty() || HasDriveLetter(path);
}

// With caching on and version 1.2, "/srv/www" becomes "/srv/www/.V1.2/". An old cache folder is
// cut off before the new one is added, so passing in the current root again gives the same result
// instead of nesting a second cache folder.
void TCvAppServerStaticContent::SetWebServerRootDir(std::string_view folder) {
    std::string root(folder.empty() ? cDefaultRoot : folder);
    const char separator = HasDriveLetter(root) ? '\\' : '/';
    if (!root.ends_with(separator))
        root += separator;
    root = AboveCacheFolder(root, separator);
    if (FCacheGeneratedFiles) {
        if (!NamesNothing(root))
            PrepareCacheFolder(root);
        root += OwnCacheFolder() + separator;
    }
    FWebServerRootDir = std::move(root);
}

void TCvAppServerStaticContent::SetCacheGeneratedFiles(bool cache) {
    FCacheGeneratedFiles = cache;
    // Passing the current root through the setter adds the cache folder when caching goes on and
    // strips it when caching goes off. The flag has to be set first, since the setter reads it.
    // Switching off leaves the folder itself on disk.
    SetWebServerRootDir(FWebServerRootDir);
}

void TCvAppServerStaticContent::SetResourceDir(std::string_view folder) {
    const bool exists = !NamesNothing(folder) && DirectoryExists(std::string(folder));
    FResourceDir = exists ? IncludeTrailingPathDelimiter(folder) : "";
}

// The server's own resource goes in first, so a "*.rsc" file with the same key cannot replace it.
// The lock is held until the whole folder has been read.
void TCvAppServerStaticContent::LoadResources(std::string_view serverName, TCvLogger& logger) {
    FServerName = serverName;
    const auto resources = FResources.Lock();
    if (CvGetResource(serverName))
        resources->emplace(serverName, std::make_shared<TCvAppServerResource>(serverName));

    for (const std::string& name : NamesIn(FResourceDir)) {
        constexpr std::string_view cExtension = ".rsc";
        // Skipping names with a leading dot also rules out a file called just ".rsc", whose key
        // would be empty.
        if (name.starts_with('.') || !EndsText(name, cExtension))
            continue;
        const std::string key = name.substr(0, name.size() - cExtension.size());
        const std::string fileName = FResourceDir + name;
        if (resources->contains(key) || !LooksLikeZip(fileName))
            continue;
        // An archive that raises Exception while opening costs only itself: a warning is logged
        // and the loop goes on.
        try {
            resources->emplace(key, std::make_shared<TCvAppServerResource>(key, fileName));
        } catch (const Exception&) {
            logger.Warning("Failed to load resource: {}", fileName);
        }
    }
}

void TCvAppServerStaticContent::ClearResources() {
    FResources.Lock()->clear();
}

// The caller gets its own shared pointer, so the archive stays open after the lock is released,
// even if ClearResources runs meanwhile.
TCvAppServerStaticContent::TArchive TCvAppServerStaticContent::FindArchive(std::string_view key) const {
    const auto resources = FResources.Lock();
    const auto found = resources->find(key);
    return found == resources->end() ? nullptr : found->second;
}

// Tries the loaded archives, then a zip file named by the module's string resource. If that text
// is "shop.zip" and the program is in "/opt/app/", the file is "/opt/app/shop.zip", and its
// archive is stored under the module name for later calls. A failed search is not remembered, so
// the next call repeats it.
TCvAppServerStaticContent::TArchive TCvAppServerStaticContent::FindModuleArchive(std::string_view moduleName) {
    if (moduleName.empty())
        return nullptr;
    if (TArchive archive = FindArchive(moduleName))
        return archive;

    // A resource named after the module may hold the name of a zip file beside the program.
    const auto module = RegisteredModules().LeaseModule(moduleName);
    const std::string text = GetStringResource(module ? module->ModuleHandle : HMODULE::None, moduleName, CP_ACP);
    const std::string fileName = Concat(ExtractFilePath(ExecutablePath()), CvTrim(text));
    if (text.empty() || !FileExists(fileName))
        return nullptr;

    // Another thread may have added the archive since the first look, so the search is repeated
    // under the lock. FindArchive takes the same lock again, which means that it must allow its
    // owner to re-enter. Opening the file while holding it keeps two threads from both doing so.
    const auto resources = FResources.Lock();
    if (TArchive archive = FindArchive(moduleName))
        return archive;
    return resources->emplace(moduleName, std::make_shared<TCvAppServerResource>(moduleName, fileName)).first->second;
}

}  // namespace corvane
