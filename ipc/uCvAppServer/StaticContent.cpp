#include "ipc/uCvAppServer/StaticContent.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "ipc/uCvAppServer/Registry.h"
#include "ipc/uCvAppServer/Types.h"
#include "ipc/uCvAppServer/internal/AccessFile.h"
#include "platform/common/Logging.h"
#include "platform/rtl/Files.h"

namespace corvane {
namespace {

constexpr std::string_view cIndexNames[] = {"index.htm", "index.html", "index.shtml"};

/// Where the file that this thread is serving came from: for its access check and for its includes.
struct TServedFile {
    /// Below the web root.
    std::string Path;
    std::shared_ptr<const TCvAppServerResource> Archive;
    std::optional<TAccessFile> ArchiveAccess;
};

thread_local std::optional<TServedFile> servedFile;

/// The path without empty and dot segments. Nothing when it leads above its start, or to an access file, or has a
/// character that another layer might read as something else.
std::optional<std::string> SafePath(std::string_view path) {
    if (path.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos)
        return std::nullopt;
    std::string safe;
    for (const std::string_view segment : CvTokenize(path, '/')) {
        if (CvSameText(segment, TAccessFile::cName) || (segment == ".." && safe.empty()))
            return std::nullopt;
        if (segment == "..")
            safe.resize(ExtractFilePath(std::string_view(safe).substr(0, safe.size() - 1)).size());
        else if (!segment.empty() && segment != ".")
            (safe += segment) += '/';
    }
    if (!safe.empty() && !path.ends_with('/'))
        safe.pop_back();
    return safe;
}

/// Whether the file lies in the folder, both named from the root without links or dot segments.
bool LiesIn(std::string_view folder, std::string_view file) {
    return !folder.empty() && file.starts_with(folder) &&
           (file.size() == folder.size() || folder.ends_with('/') || file[folder.size()] == '/');
}

/// Where the file that a descriptor has open lies, as the system names it; nothing when it cannot say.
std::optional<std::string> PlaceOf(int descriptor) {
    char place[PATH_MAX];
    const ssize_t length = readlink(Concat("/proc/self/fd/", std::to_string(descriptor)).c_str(), place, sizeof place);
    if (length <= 0 || static_cast<size_t>(length) == sizeof place)
        return std::nullopt;
    return std::string(place, static_cast<size_t>(length));
}

/// Whether both name the same file or folder.
bool SameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

/// Where the folder lies, named from the root without links or dot segments; empty when it cannot be found. Each
/// thread keeps its last answer for as long as the folder's name and that answer both lead to the folder it was found
/// for: the folder may be a link pointed at another place since, or the place may have been moved and another folder
/// made there.
const std::string& RootOf(const std::string& folder) {
    struct TKnown {
        std::string Folder;
        std::string Place;
        struct stat Found = {};
    };
    thread_local TKnown known;
    struct stat now = {};
    struct stat there = {};
    if (stat(folder.c_str(), &now) != 0) {
        known = {};
        return known.Place;
    }
    if (known.Folder == folder && !known.Place.empty() && SameFile(known.Found, now) &&
        stat(known.Place.c_str(), &there) == 0 && SameFile(there, now))
        return known.Place;
    std::error_code error;
    std::string place = std::filesystem::canonical(folder, error).native();
    known = {folder, error ? std::string() : std::move(place), now};
    return known.Place;
}

/// Whether a path below a folder, with every link in it followed, still lies inside the folder. `below` has no dot
/// segments. What does not exist stays inside; only a link costs more than a look at each segment.
bool StaysInside(const std::string& folder, std::string_view below) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string path = folder;
    for (const std::string_view segment : CvTokenize(below, '/')) {
        if (segment.empty())
            continue;
        if (!path.ends_with('/'))
            path += '/';
        path += segment;
        const fs::file_status status = fs::symlink_status(path, error);
        if (error || !fs::exists(status))
            return true;
        if (!fs::is_symlink(status))
            continue;
        const fs::path resolved = fs::weakly_canonical(folder + std::string(below), error);
        return !error && LiesIn(RootOf(folder), resolved.native());
    }
    return true;
}

/// Opens a file that is to be served from the folder. A link can be put in the file's place after the file was found
/// inside, so the descriptor itself is asked where its file is. Raises EFOpenError when the file cannot be opened, and
/// as for a missing file when the file that was opened lies outside the folder.
std::unique_ptr<TFileStream> OpenWithin(const std::string& folder, const std::string& fileName) {
    auto stream = std::make_unique<TFileStream>(fileName, fmOpenRead);
    const std::optional<std::string> opened = PlaceOf(stream->GetHandle());
    if (!opened || !LiesIn(RootOf(folder), *opened))
        throw EFOpenError(
            Concat("Cannot open the file \"", fileName, "\": ", std::generic_category().message(ENOENT), "."),
            ERROR_FILE_NOT_FOUND);
    return stream;
}

/// The file opened, as OpenWithin does; null when it is missing or lies outside the folder.
std::unique_ptr<TFileStream> OpenIfWithin(const std::string& folder, const std::string& fileName) {
    if (!FileExists(fileName))
        return nullptr;
    try {
        return OpenWithin(folder, fileName);
    } catch (const EFOpenError& error) {
        if (error.ErrorCode == ERROR_FILE_NOT_FOUND)
            return nullptr;
        throw;
    }
}

void RedirectToIndex(const TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
    // From the target as it was sent, whose escapes are still in place.
    const TCut target = Cut(request.HTTP_REQUEST->RawUrl, "?");
    const std::string_view origin = target.Before.starts_with('/') ? request.UrlData.Origin : std::string_view();
    response.StatusCode = 301;
    response.StatusDescription = "Moved Permanently";
    response.AddUnknownHeader("Location", Concat(origin, ExtractFilePath(target.Before), "index.html",
                                                 target.Found ? "?" : "", target.After));
}

void SetFileReply(TCvHTTPServerResponse& response, std::string fileName) {
    response.StatusCode = 200;
    response.ContentType = TCvAppServerStaticContent::GetFileMimeType(fileName);
    response.SetResponseFileName(std::move(fileName));
}

/// A file reply of a file on disk, opened now, so that a link put in its place afterwards is not followed.
void SetFileReply(TCvHTTPServerResponse& response, std::unique_ptr<TFileStream> file) {
    response.StatusCode = 200;
    response.ContentType = TCvAppServerStaticContent::GetFileMimeType(file->GetFileName());
    response.SetResponseFile(std::move(file));
}

}  // namespace

/// A path taken apart: "shop/img/logo.png" has the module "shop", the folder "img/" and the file name "logo.png".
struct TCvAppServerStaticContent::TTarget {
    explicit TTarget(std::string_view path) : Path(path) {
        const TCut first = Cut(path, "/");
        const bool isModule = first.Found || !Contains(path, ".");
        const std::string_view rest = isModule ? first.After : path;
        Module = isModule ? first.Before : "";
        Folder = ExtractFilePath(rest);
        FileName = ExtractFileName(rest);
    }

    /// The folder below the web root.
    std::string Directory() const { return Concat(Module, Module.empty() ? "" : "/", Folder); }
    /// The file names to try.
    std::span<const std::string_view> Names() const {
        return FileName.empty() ? std::span<const std::string_view>(cIndexNames) : std::span(&FileName, 1);
    }

    std::string_view Path;
    std::string_view Module;
    std::string_view Folder;
    /// Empty when a folder is asked for.
    std::string_view FileName;
};

/// A file in an archive.
struct TCvAppServerStaticContent::TEntry {
    TArchive Archive;
    std::string Name;
    /// It stands in for a file of another folder than its own.
    bool StandsIn = false;

    bool Exists() const { return Archive && Archive->IndexOf(Name) >= 0; }
    std::string Read() const { return Archive->Read(Archive->IndexOf(Name)); }
    std::optional<TAccessFile> Access() const { return TAccessFile::InArchive(*Archive, ExtractFilePath(Name)); }
};

void TCvAppServerStaticContent::InitThreadVars() {
    servedFile.reset();
}

void TCvAppServerStaticContent::Respond(std::string_view path, const TCvHTTPServerRequest& request,
                                        TCvHTTPServerResponse& response, const std::function<void()>& notFound,
                                        TCvLogger& logger) {
    InitThreadVars();
    const std::optional<std::string> safePath = SafePath(path);
    const TTarget target(safePath ? *safePath : path);
    if (safePath && (ServeFromDisk(target, response) || ServeFromArchive(target, response)))
        return;

    response.ContentType = "text/html";
    if (CvSameText(target.FileName, "default.html"))
        return RedirectToIndex(request, response);

    response.StatusCode = 404;
    response.StatusDescription = Concat("The requested file ", target.FileName, " does not exist!");
    response.SetResponseFileName(safePath ? FWebServerRootDir + *safePath : "");
    response.SetResponseText({});
    if (notFound)
        notFound();
    if (response.StatusCode != 200) {
        response.SetResponseType(rtFile);
        response.SetResponseFileName({});
        logger.Warning("File {} not found", target.FileName);
    }
}

bool TCvAppServerStaticContent::ServeFromDisk(const TTarget& target, TCvHTTPServerResponse& response) const {
    const auto serve = [&](std::string path) {
        std::string fileName = FWebServerRootDir + path;
        // What lies outside the web root is as good as missing; a file that cannot be read is the reply's to report.
        try {
            std::unique_ptr<TFileStream> file = OpenIfWithin(FWebServerRootDir, fileName);
            if (!file)
                return false;
            SetFileReply(response, std::move(file));
        } catch (const EFOpenError&) {
            SetFileReply(response, std::move(fileName));
        }
        response.PartialContent = true;
        servedFile = {std::move(path)};
        return true;
    };
    if (NamesNothing(FWebServerRootDir))
        return false;
    if (serve(std::string(target.Path)))
        return true;
    return target.FileName.empty() &&
           std::ranges::any_of(cIndexNames, [&](auto name) { return serve(Concat(target.Directory(), name)); });
}

std::optional<TCvAppServerStaticContent::TEntry> TCvAppServerStaticContent::FindEntry(const TTarget& target) {
    std::vector<TEntry> candidates;
    const TArchive moduleArchive = FindModuleArchive(target.Module);
    for (const std::string_view name : target.Names())
        candidates.push_back({moduleArchive, Concat(target.Folder, name)});

    const TArchive serverArchive = FindArchive(FServerName);
    const auto addServerEntry = [&](const std::string& name, bool standsIn) {
        candidates.push_back({serverArchive, name, standsIn});
        if (!target.FileName.empty())
            candidates.push_back({serverArchive, name + ".js", standsIn});
    };
    for (const std::string_view name : target.Names()) {
        addServerEntry(Concat(target.Directory(), name), false);
        if (!target.Module.empty())
            addServerEntry(Concat(target.Folder, name), true);
    }

    const auto found = std::ranges::find_if(candidates, &TEntry::Exists);
    return found == candidates.end() ? std::nullopt : std::optional(std::move(*found));
}

bool TCvAppServerStaticContent::ServeFromArchive(const TTarget& target, TCvHTTPServerResponse& response) {
    const std::optional<TEntry> entry = FindEntry(target);
    if (!entry)
        return false;

    std::string bytes = entry->Read();
    servedFile = {Concat(target.Directory(), ExtractFileName(entry->Name)), entry->Archive, entry->Access()};
    SetFileReply(response, FWebServerRootDir + servedFile->Path);
    if (!Cache(*entry, servedFile->Path, bytes)) {
        response.SetResponseType(rtStream);
        response.SetResponseStream(std::make_shared<TMemoryStream>(std::move(bytes)));
    }
    if (FCacheGeneratedFiles)
        response.AddUnknownHeader("Quarn-Cached", "True");
    return true;
}

bool TCvAppServerStaticContent::Cache(const TEntry& entry, std::string_view path, std::string_view bytes) {
    if (!FCacheGeneratedFiles || NamesNothing(FWebServerRootDir))
        return false;
    // A stand-in would bring its rules to a folder that is not its own. And it is found under any module name at all,
    // so a client could fill the disk with folders.
    const std::optional<TAccessFile> access = entry.Access();
    const std::string_view module = TTarget(path).Module;
    if (entry.StandsIn && (access || (!FindArchive(module) && !RegisteredModules().FindModule(module))))
        return false;

    const std::string fileName = Concat(FWebServerRootDir, path);
    const std::string_view folder = ExtractFilePath(fileName);
    const std::scoped_lock lock(FFileSystemLock);
    try {
        // A link below the web root would have the copy written elsewhere.
        if (!StaysInside(FWebServerRootDir, ExtractFilePath(path)))
            return false;
        ForceDirectories(std::string(folder));
        // The rules go first, so that the file is never on disk without them.
        if (access && !access->InstallIn(folder))
            return false;
        if (!FileExists(fileName) || ReadFile(fileName) != bytes)
            WriteFileAtomically(fileName, bytes);
        return true;
    } catch (const EOSError&) {
        return false;
    }
}

TCvAppServerPermission TCvAppServerStaticContent::CheckAccess(const TCvHTTPServerRequest& request,
                                                              const TCvHTTPServerResponse& response) {
    if (servedFile && servedFile->ArchiveAccess)
        if (const TCvAppServerPermission permission = servedFile->ArchiveAccess->Judge(request); permission != permOK)
            return permission;
    const std::string& fileName = response.GetResponseFileName();
    const auto onDisk = NamesNothing(fileName) ? std::nullopt : TAccessFile::OnDisk(ExtractFilePath(fileName));
    return onDisk ? onDisk->Judge(request) : permOK;
}

std::unique_ptr<TStream> TCvAppServerStaticContent::CreateFileStream(std::string_view rootDir,
                                                                     std::string_view fileName) {
    const std::string given = Concat(rootDir, fileName);
    if (servedFile && given != FWebServerRootDir + servedFile->Path) {
        if (auto include = OpenInclude(fileName))
            return include;
    } else if (!NamesNothing(given) && FileExists(given)) {
        // A page served from the web root is held to it; any other file is the caller's to name.
        return servedFile ? OpenWithin(FWebServerRootDir, given) : std::make_unique<TFileStream>(given, fmOpenRead);
    }
    throw EFileNotFoundException("The specified file " + given + " does not exist!");
}

std::unique_ptr<TStream> TCvAppServerStaticContent::OpenInclude(std::string_view fileName) {
    const std::string_view directory = ExtractFilePath(servedFile->Path);
    const std::optional<std::string> path = SafePath(Concat(directory, ReplaceAll(fileName, "\\", "/")));
    if (!path)
        return nullptr;
    if (!NamesNothing(FWebServerRootDir))
        if (auto onDisk = OpenIfWithin(FWebServerRootDir, FWebServerRootDir + *path))
            return onDisk;

    // First from the root of the page's own archive, then from wherever a request for the include would find it.
    const TTarget page(servedFile->Path);
    const TTarget target(*path);
    std::optional<TEntry> entry = TEntry{servedFile->Archive ? servedFile->Archive : FindModuleArchive(page.Module),
                                         std::string(fileName), !directory.empty()};
    if (!entry->Exists())
        entry = target.FileName.empty() ? std::nullopt : FindEntry(target);
    if (!entry)
        return nullptr;
    std::string bytes = entry->Read();
    Cache(*entry, *path, bytes);
    return std::make_unique<TMemoryStream>(std::move(bytes));
}

}  // namespace corvane
