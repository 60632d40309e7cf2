#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/uCvAppServer/Resource.h"
#include "network/uCvHTTPServer/Request.h"
#include "network/uCvHTTPServer/Response.h"
#include "platform/rtl/Sync.h"

namespace corvane {

class TCvLogger;
enum TCvAppServerPermission : std::uint8_t;

/// The files behind an application server's "html" endpoint: a folder on disk, then zip archives.
///
/// The settings change only while the server is inactive; all else is thread-safe.
class TCvAppServerStaticContent {
public:
    /// Cache files are written with that lock held for writing.
    explicit TCvAppServerStaticContent(TMultiReadExclusiveWriteSynchronizer& fileSystemLock);

    /// With its final separator. The default has a drive letter, and so names no folder; an empty text restores it.
    const std::string& GetWebServerRootDir() const { return FWebServerRootDir; }
    /// With caching on, this creates the cache folder ".V" + the program's version in it and removes those of other
    /// versions.
    void SetWebServerRootDir(std::string_view folder);
    bool GetCacheGeneratedFiles() const { return FCacheGeneratedFiles; }
    void SetCacheGeneratedFiles(bool cache);
    const std::string& GetResourceDir() const { return FResourceDir; }
    /// Anything but an existing folder clears it.
    void SetResourceDir(std::string_view folder);

    /// Opens the resource named like the server, then the "*.rsc" files of the resource folder.
    void LoadResources(std::string_view serverName, TCvLogger& logger);
    /// An archive that a request still uses is closed when that is done with it.
    void ClearResources();

    /// Makes the response the file at `path`, which follows the endpoint's own segment: "shop/img/logo.png".
    /// When there is no such file, `notFound` may still make a reply.
    void Respond(std::string_view path, const TCvHTTPServerRequest& request, TCvHTTPServerResponse& response,
                 const std::function<void()>& notFound, TCvLogger& logger);
    /// What the ".access" files say about the response's file; for the thread that has called `Respond`.
    static TCvAppServerPermission CheckAccess(const TCvHTTPServerRequest& request,
                                              const TCvHTTPServerResponse& response);
    /// A page or an include, from disk or from the archives. Raises EFileNotFoundException.
    std::unique_ptr<TStream> CreateFileStream(std::string_view rootDir, std::string_view fileName);

    /// Forgets where the calling thread's last file came from. Cheap when it has served none.
    static void InitThreadVars();

    /// By the extension: from a built-in table, then from /etc/mime.types, and else "text/" + the extension.
    static std::string GetFileMimeType(std::string_view fileName);

private:
    using TArchive = std::shared_ptr<const TCvAppServerResource>;
    struct TTarget;
    struct TEntry;

    static bool NamesNothing(std::string_view path);
    TArchive FindArchive(std::string_view key) const;
    TArchive FindModuleArchive(std::string_view moduleName);
    std::optional<TEntry> FindEntry(const TTarget& target);
    bool ServeFromDisk(const TTarget& target, TCvHTTPServerResponse& response) const;
    bool ServeFromArchive(const TTarget& target, TCvHTTPServerResponse& response);
    /// Whether the entry is now on disk, at that path below the web root.
    bool Cache(const TEntry& entry, std::string_view path, std::string_view bytes);
    std::unique_ptr<TStream> OpenInclude(std::string_view fileName);

    TMultiReadExclusiveWriteSynchronizer& FFileSystemLock;
    std::string FWebServerRootDir;
    std::string FResourceDir;
    bool FCacheGeneratedFiles = false;
    std::string FServerName;
    TCvThreadSafeObject<std::map<std::string, TArchive, TTextLess>> FResources;
};

}  // namespace corvane
