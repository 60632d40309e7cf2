// A Maildir is the inbox, and its folders ".Name" and ".Name.Child" are the others. Each keeps one file for each
// message in "new" or "cur", named "unique" or "unique:2,flags".

#include <dirent.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/common/Codings.h"
#include "platform/common/Crypto.h"
#include "platform/mapi/internal/MessageHeader.h"
#include "platform/mapi/internal/Provider.h"
#include "platform/mapi/internal/Settings.h"
#include "platform/rtl/FileDescriptor.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

constexpr TGUID cMaildirPropSet = StringToGUID("{FDBB5538-2027-40C4-9BDE-A7F7E9601C4D}");
constexpr TCvMAPIPropDef cMaildirPath{0x8001001F, "MaildirPath", 1, cMaildirPropSet};
constexpr TCvMAPIPropDef cMaildirFlags{0x8002001F, "MaildirFlags", 2, cMaildirPropSet};

constexpr size_t cMaxHeaderSize = 256 * 1024;
constexpr std::int64_t cMaxMessageSize = 64 * 1024 * 1024;

/// Folders go by the name of their directory. The one above all others has none.
constexpr char cRootFolder[] = "";
constexpr char cInbox[] = ".";

constexpr std::pair<TCvMAPIFolderType, const char*> cDefaultFolders[] = {
    {ftIPMRoot, cRootFolder}, {ftInbox, cInbox},    {ftOutbox, ".Outbox"},   {ftDeleted, ".Trash"},
    {ftSentItems, ".Sent"},   {ftDraft, ".Drafts"}, {ftJunkFolder, ".Junk"},
};

std::vector<fs::directory_entry> ListDirectory(const fs::path& path) {
    try {
        return {fs::directory_iterator(path), fs::directory_iterator()};
    } catch (const fs::filesystem_error& error) {
        throw CreateCvMAPIException(MAPI_E_DISK_ERROR, "The folder \"%s\" cannot be read!\n%s.",
                                    {path.native(), error.code().message()});
    }
}

/// The names of the regular files in a directory, all as they were at one moment. Linux lists a directory in one call
/// while renames, removals and new files in it wait, so one call that reads the whole of it misses no file that another
/// program renames meanwhile. Over several calls, a file can escape: its old name still ahead, and its new one behind.
std::vector<std::string> ListFilesAtOnce(const fs::path& path) {
    const auto fail = [&] {
        throw CreateCvMAPIException(MAPI_E_DISK_ERROR, "The folder \"%s\" cannot be read!\n%s.",
                                    {path.native(), std::generic_category().message(errno)});
    };
    const TFileDescriptor directory(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory)
        fail();
    // Room left for the longest entry shows that the call stopped at the end of the directory, not of the buffer.
    constexpr size_t cLongestEntry = offsetof(dirent64, d_name) + NAME_MAX + 1 + alignof(dirent64);
    std::vector<char> buffer(64 * 1024);
    ssize_t size = 0;
    for (;;) {
        size = TEMP_FAILURE_RETRY(getdents64(directory.Get(), buffer.data(), buffer.size()));
        if (size < 0)
            fail();
        if (static_cast<size_t>(size) + cLongestEntry <= buffer.size())
            break;
        buffer.resize(buffer.size() * 2);
        if (lseek(directory.Get(), 0, SEEK_SET) != 0)
            fail();
    }
    std::vector<std::string> names;
    for (ssize_t offset = 0; offset < size;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + offset);
        offset += entry->d_reclen;
        struct stat status {};
        if (entry->d_name[0] == '.' || entry->d_type == DT_DIR ||
            (entry->d_type != DT_REG &&
             !(stat((path / entry->d_name).c_str(), &status) == 0 && S_ISREG(status.st_mode))))
            continue;
        names.emplace_back(entry->d_name);
    }
    return names;
}

std::string_view FlagsOf(std::string_view file) {
    return Cut(ExtractFileName(file), ":2,").After;
}

bool IsSeen(std::string_view file) {
    return Contains(FlagsOf(file), "S");
}

std::string_view UniqueOf(std::string_view file) {
    return Cut(ExtractFileName(file), ":").Before;
}

/// The flags of a file, with Seen set or cleared, in the order that Maildirs keep them.
std::string FlagsWith(std::string_view flags, bool seen) {
    std::string kept(flags);
    std::erase(kept, 'S');
    if (seen)
        kept += 'S';
    std::ranges::sort(kept);
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return kept;
}

/// The time, the process and a count, and the host, as other programs that write Maildirs make them.
std::string NewUniqueName() {
    static std::atomic<unsigned> count = 0;
    timeval now{};
    gettimeofday(&now, nullptr);
    char host[256] = "localhost";
    gethostname(host, sizeof host - 1);
    std::string name = fmt::format("{}.M{}P{}Q{}.{}", now.tv_sec, now.tv_usec, getpid(), ++count, host);
    std::ranges::replace(name, '/', '_');
    std::ranges::replace(name, ':', '_');
    return name;
}

TMessageHeader ReadHeader(const std::string& path) {
    TFileStream file(path, fmOpenRead);
    std::string head;
    std::byte block[8 * 1024];
    while (head.size() < cMaxHeaderSize && !Contains(head, "\n\n") && !Contains(head, "\n\r\n")) {
        const size_t count = file.Read(block);
        if (count == 0)
            break;
        head += AsText({block, count});
    }
    return TMessageHeader(head);
}

std::string NamesOf(const std::vector<TMailAddress>& addresses) {
    std::vector<std::string> names;
    names.reserve(addresses.size());
    for (const TMailAddress& address : addresses)
        names.push_back(address.Name);
    return Join(names, "; ");
}

TMessageContent ReadContent(const std::string& path) {
    std::string message;
    try {
        TFileStream file(path, fmOpenRead);
        if (file.GetSize() > cMaxMessageSize)
            throw CreateCvMAPIException(MAPI_E_DISK_ERROR, "The message \"%s\" is larger than 64 MB!", {path});
        message = ReadFile(path);
    } catch (const EOSError& error) {
        if (error.ErrorCode == ERROR_FILE_NOT_FOUND)
            throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The message no longer exists!");
        throw CreateCvMAPIException(MAPI_E_DISK_ERROR, error.GetMessage());
    }
    try {
        return ReadMessageContent(message);
    } catch (const ECvMAPIException& error) {
        throw CreateCvMAPIException(error.ErrorCode, "The message \"%s\" cannot be read.\n%s",
                                    {ExtractFileName(path), error.GetMessage()});
    }
}

/// Nothing when the file is not there.
std::optional<std::vector<TCvMAPIPropValue>> ReadMessage(const std::string& path, TEntryDetail detail) {
    struct stat status {};
    std::optional<TMessageHeader> header;
    try {
        if (stat(path.c_str(), &status) != 0)
            RaiseLastOSError("Cannot read \"" + path + '"');
        header = ReadHeader(path);
    } catch (const EOSError& error) {
        if (error.ErrorCode == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        throw CreateCvMAPIException(MAPI_E_DISK_ERROR, error.GetMessage());
    }

    const std::vector<TMailAddress> senders = header->Addresses("From");
    const TMailAddress sender = senders.empty() ? TMailAddress() : senders.front();
    const auto sent = header->Date("Date");
    std::vector<TCvMAPIPropValue> values{
        {PR_SUBJECT, header->Text("Subject")},
        {PR_SENDER_NAME, sender.Name},
        {PR_CLIENT_SUBMIT_TIME, sent ? OleVariant(*sent) : OleVariant()},
        {PR_MESSAGE_SIZE, status.st_size},
        {PR_READ, IsSeen(path)},
    };
    if (detail == edAll)
        values.insert(values.end(), {
                                        {PR_SENDER_EMAIL_ADDRESS, sender.Address},
                                        {PR_DISPLAY_TO, NamesOf(header->Addresses("To"))},
                                        {PR_DISPLAY_CC, NamesOf(header->Addresses("Cc"))},
                                        {PR_MESSAGE_DELIVERY_TIME,
                                         CvUTCToLocal(UnixToDateTime(static_cast<double>(status.st_mtime)))},
                                        {PR_INTERNET_MESSAGE_ID, header->Text("Message-ID")},
                                        {PR_MESSAGE_CLASS, "IPM.Note"},
                                        {PR_TRANSPORT_MESSAGE_HEADERS, header->GetSource()},
                                        {cMaildirPath, path},
                                        {cMaildirFlags, FlagsOf(path)},
                                    });
    if (detail == edAll) {
        TMessageContent content = ReadContent(path);
        values.insert(values.end(), {{PR_HASATTACH, !content.Attachments.empty()}, {PR_BODY, std::move(content.Text)}});
        if (content.Html)
            values.push_back({PR_HTML, TBlob{std::move(*content.Html)}});
    }
    return values;
}

/// An entry id is the profile's name for the store, then "/" and a folder, then "/" and a message's unique name. Its
/// pieces are only ever looked up among what a scan has found, so no id can lead outside the Maildir.
class TMaildir final : public IMailbox {
public:
    explicit TMaildir(TMaildirProfile profile) : FProfile(std::move(profile)) {
        FFolders = FindFolders();
        for (auto& [folder, files] : FFolders) {
            try {
                files = FindMessages(folder);
            } catch (const ECvMAPIException&) {
                // One damaged folder must not lock the user out. It fails again when it is read.
            }
        }
    }

    std::vector<TMailEntry> Stores() override {
        return {Entry(otMsgStore, FProfile.Name,
                      {{PR_DISPLAY_NAME, FProfile.Name}, {PR_DEFAULT_STORE, true}, {cMaildirPath, FProfile.Maildir}})};
    }

    std::optional<TMailEntry> Find(std::string_view id, TEntryDetail detail) override {
        if (id == FProfile.Name)
            return Stores().front();
        if (const auto folder = FolderOf(id))
            return FolderEntry(*folder);
        const size_t slash = id.rfind('/');
        const auto folder = slash == std::string_view::npos ? std::nullopt : FolderOf(id.substr(0, slash));
        return folder ? MessageEntry(*folder, std::string(id.substr(slash + 1)), detail) : std::nullopt;
    }

    std::optional<TMailEntry> DefaultFolder(std::string_view, TCvMAPIFolderType type) override {
        for (const auto& [known, folder] : cDefaultFolders)
            if (known == type)
                return Find(IDOf(folder), edAll);
        return std::nullopt;
    }

    std::vector<TMailEntry> Subfolders(std::string_view folderID) override {
        const std::string parent = RequireFolder(folderID);
        std::vector<TMailEntry> entries;
        for (const auto& [folder, files] : FFolders)
            if (ParentOf(folder) == parent)
                entries.push_back(FolderEntry(folder));
        return entries;
    }

    std::vector<TMailEntry> Messages(std::string_view folderID) override {
        const std::string folder = RequireFolder(folderID);
        std::vector<TMailEntry> entries;
        for (const auto& [unique, path] : TFiles(FilesOf(folder)))  // a copy, since reading may rescan
            if (auto entry = MessageEntry(folder, unique, edSummary))
                entries.push_back(std::move(*entry));
        return entries;
    }

    TMessageContent Content(std::string_view messageID) override {
        return FollowingRenames(messageID, [](const TMessageFile& file) { return ReadContent(file.Path); });
    }

    std::string Source(std::string_view messageID) override {
        return FollowingRenames(messageID, [](const TMessageFile& file) {
            try {
                return ReadFile(file.Path);
            } catch (const EOSError& error) {
                if (error.ErrorCode == ERROR_FILE_NOT_FOUND)
                    throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The message no longer exists!");
                throw CreateCvMAPIException(MAPI_E_DISK_ERROR, error.GetMessage());
            }
        });
    }

    std::string SaveMessage(std::string_view folderID, std::string_view replacing, std::string_view content,
                            std::optional<bool> seen) override {
        const std::string folder = RequireFolder(folderID);
        if (folder == cRootFolder)
            throw CreateCvMAPIException(MAPI_E_NO_SUPPORT, "The folder above all others holds no messages!");
        std::string unique = NewUniqueName();
        const std::string flags = FlagsWith("", seen.value_or(false));
        std::string old;
        std::optional<ino_t> replaced;
        if (!replacing.empty()) {
            std::tie(old, replaced) = FollowingRenames(replacing, [](const TMessageFile& file) {
                const auto inode = InodeOf(file.Path);
                if (!inode)
                    throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The message no longer exists!");
                return std::pair(file.Path, inode);
            });
            unique = UniqueOf(old);
        }
        const fs::path directory = PathOf(folder);
        const fs::path final = directory / "cur" / Concat(unique, ":2,", flags);
        try {
            ForceDirectories(directory / "tmp");
            if (!replaced)
                WriteFileAtomically(final.native(), content, (directory / "tmp").native(), 0600);
            else
                WriteFileAtomically(old, content, (directory / "tmp").native(), 0600, [&](const std::string& draft) {
                    TakePlaceOf(directory, unique, *replaced, draft, seen);
                });
        } catch (const EOSError& error) {
            throw CreateCvMAPIException(MAPI_E_DISK_ERROR, "The message cannot be saved in \"%s\"!\n%s",
                                        {directory.native(), error.GetMessage()});
        }
        FFolders.at(folder) = FindMessages(folder);
        return Concat(IDOf(folder), "/", unique);
    }

    void DeleteMessage(std::string_view messageID) override {
        FollowingRenames(messageID, [&](const TMessageFile& file) {
            std::error_code error;
            const bool removed = fs::remove(file.Path, error);
            if (error)
                throw CreateCvMAPIException(MAPI_E_DISK_ERROR, "The message \"%s\" cannot be deleted!\n%s.",
                                            {file.Path, error.message()});
            if (!removed)  // renamed since it was found
                throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The message no longer exists!");
            FFolders.at(file.Folder) = FindMessages(file.Folder);
        });
    }

    std::vector<TMailEntry> RescanFolders() override {
        TFolders folders = FindFolders();
        for (auto& [folder, files] : folders)
            if (const auto known = FFolders.find(folder); known != FFolders.end())
                files = std::move(known->second);
        FFolders = std::move(folders);

        std::vector<TMailEntry> entries;
        for (const auto& [folder, files] : FFolders)
            entries.push_back(FolderEntry(folder));
        return entries;
    }

    void RescanMessages(std::string_view folderID) override {
        const std::string folder = RequireFolder(folderID);
        FFolders.at(folder) = FindMessages(folder);
    }

private:
    /// The path of each message by its unique name, which begins with the time of its delivery.
    using TFiles = std::map<std::string, std::string>;
    /// A folder has no files until it has been scanned.
    using TFolders = std::map<std::string, std::optional<TFiles>>;

    TFolders FindFolders() const {
        TFolders folders{{cInbox, std::nullopt}};
        for (const fs::directory_entry& entry : ListDirectory(FProfile.Maildir))
            if (const std::string name = entry.path().filename();
                name.starts_with('.') && DirectoryExists(entry.path() / "cur"))
                folders[name];
        return folders;
    }

    fs::path PathOf(const std::string& folder) const {
        return folder == cInbox ? fs::path(FProfile.Maildir) : fs::path(FProfile.Maildir) / folder;
    }

    struct TMessageFile {
        std::string Folder;
        std::string Path;
    };

    /// Where a message is now. A file that another program has renamed since the last scan is looked for again under
    /// its unique name, which stays. Raises MAPI_E_NOT_FOUND when the message has gone.
    TMessageFile FileOf(std::string_view messageID) {
        const size_t slash = messageID.rfind('/');
        const auto folder = slash == std::string_view::npos ? std::nullopt : FolderOf(messageID.substr(0, slash));
        auto path = folder ? FindFile(*folder, std::string(messageID.substr(slash + 1))) : std::nullopt;
        if (!path)
            throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The message no longer exists!");
        return {*folder, std::move(*path)};
    }

    /// The file of a message as it is named now; nothing when it has gone. A scan sees every file that stays in the
    /// folder, however it is renamed meanwhile, so a message is gone once a scan made after its last name vanished does
    /// not find it.
    std::optional<std::string> FindFile(const std::string& folder, const std::string& unique) {
        if (folder == cRootFolder)
            return std::nullopt;
        const TFiles& known = FilesOf(folder);
        if (const auto found = known.find(unique); found != known.end() && Exists(found->second))
            return found->second;
        const TFiles& files = *(FFolders.at(folder) = FindMessages(folder));
        const auto found = files.find(unique);
        return found == files.end() ? std::nullopt : std::optional(found->second);
    }

    /// What `use` gives for the message's file, following the file for as long as another program renames it under
    /// `use`'s hands: `use` raises MAPI_E_NOT_FOUND when it finds no file under the name that it is given. Raises
    /// MAPI_E_NOT_FOUND once the message has gone.
    template <class Use>
    std::invoke_result_t<const Use&, const TMessageFile&> FollowingRenames(std::string_view messageID, const Use& use) {
        for (;;) {
            const TMessageFile file = FileOf(messageID);
            try {
                return use(file);
            } catch (const ECvMAPIException& error) {
                if (error.ErrorCode != MAPI_E_NOT_FOUND)
                    throw;
            }
        }
    }

    /// Whether the path names a regular file, or a link to one, as a scan finds them.
    static bool Exists(const std::string& path) {
        struct stat status {};
        return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    }

    /// Nothing when the file has gone.
    static std::optional<ino_t> InodeOf(const std::string& path) {
        struct stat status {};
        return lstat(path.c_str(), &status) == 0 ? std::optional(status.st_ino) : std::nullopt;
    }

    /// The name that the file of the message that is that inode has now, in new or in cur; nothing when it has gone.
    static std::optional<std::string> PathOfFile(const fs::path& directory, std::string_view unique, ino_t inode) {
        for (bool renamed = true; renamed;) {
            renamed = false;
            // In this order, a file that moves on meanwhile is seen twice rather than never.
            for (const char* stage : {"new", "cur"})
                for (const std::string& name : ListFilesAtOnce(directory / stage))
                    if (UniqueOf(name) == unique) {
                        std::string path = directory / stage / name;
                        const auto found = InodeOf(path);
                        if (found == inode)
                            return path;
                        renamed |= !found;
                    }
        }
        return std::nullopt;
    }

    /// Puts a draft of a message in the place of its file, which is that inode, under the name that another program may
    /// have given that file meanwhile, with Seen set or cleared. The two swap their names in one step, so that there
    /// are never two files of the message: another program that renamed the old one after the new one took its name
    /// would put it in the new one's place. Raises MAPI_E_NOT_FOUND when the message has gone.
    static void TakePlaceOf(const fs::path& directory, std::string_view unique, ino_t replaced,
                            const std::string& draft, std::optional<bool> seen) {
        const auto inode = InodeOf(draft);
        if (!inode)
            RaiseLastOSError("Cannot read \"" + draft + '"');
        for (;;) {
            const auto path = PathOfFile(directory, unique, replaced);
            if (!path)
                throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The message no longer exists!");
            if (renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, path->c_str(), RENAME_EXCHANGE) == 0) {
                // The draft's name holds the old file now, or a version that a program wrote at the same time: this
                // one is newer than either, and an old file left elsewhere goes too.
                if (InodeOf(draft) != replaced)
                    RemoveFile(directory, unique, replaced);
                break;
            }
            // Gone under that name: renamed once more, unless the draft itself has gone.
            if (const int error = errno; error != ENOENT || !InodeOf(draft)) {
                errno = error;
                RaiseLastOSError("Cannot replace \"" + *path + '"');
            }
        }
        // In cur, with the flags as the other program left them, and Seen as the editor made it.
        for (auto path = PathOfFile(directory, unique, *inode); path; path = PathOfFile(directory, unique, *inode)) {
            const std::string final =
                directory / "cur" / Concat(unique, ":2,", FlagsWith(FlagsOf(*path), seen.value_or(IsSeen(*path))));
            if (final == *path || rename(path->c_str(), final.c_str()) == 0)
                return;
            if (errno != ENOENT)
                RaiseLastOSError("Cannot rename \"" + *path + '"');
        }
    }

    /// Removes the file of the message that is that inode under whichever of its names it has by then. Nothing when it
    /// has gone already.
    static void RemoveFile(const fs::path& directory, std::string_view unique, ino_t inode) {
        for (auto path = PathOfFile(directory, unique, inode); path; path = PathOfFile(directory, unique, inode))
            if (unlink(path->c_str()) == 0 || errno != ENOENT)
                return;
    }

    TFiles FindMessages(const std::string& folder) const {
        const fs::path directory = PathOf(folder);
        TFiles files;
        // In this order, a message that moves on meanwhile is seen twice rather than never.
        for (const char* stage : {"new", "cur"}) {
            for (const std::string& name : ListFilesAtOnce(directory / stage))
                files[std::string(UniqueOf(name))] = directory / stage / name;
        }
        return files;
    }

    const TFiles& FilesOf(const std::string& folder) {
        static const TFiles cNoFiles;
        if (folder == cRootFolder)
            return cNoFiles;
        std::optional<TFiles>& files = FFolders.at(folder);
        if (!files)
            files = FindMessages(folder);
        return *files;
    }

    std::string IDOf(std::string_view folder) const { return Concat(FProfile.Name, "/", folder); }

    std::optional<std::string> FolderOf(std::string_view id) const {
        const std::string prefix = IDOf(cRootFolder);
        if (!id.starts_with(prefix))
            return std::nullopt;
        std::string folder(id.substr(prefix.size()));
        return folder == cRootFolder || FFolders.contains(folder) ? std::optional(std::move(folder)) : std::nullopt;
    }

    std::string RequireFolder(std::string_view id) const {
        if (auto folder = FolderOf(id))
            return std::move(*folder);
        throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The folder no longer exists!");
    }

    /// The nearest ancestor that exists.
    std::string ParentOf(std::string folder) const {
        do
            folder.resize(folder.rfind('.'));
        while (folder != cRootFolder && (folder == cInbox || !FFolders.contains(folder)));
        return folder;
    }

    static TMailEntry Entry(TCvMAPIObjectType type, std::string id, std::vector<TCvMAPIPropValue> values) {
        values.insert(values.end(), {{PR_OBJECT_TYPE, type}, {PR_ENTRYID, TBlob{id}}});
        return {type, std::move(id), std::move(values)};
    }

    TMailEntry FolderEntry(const std::string& folder) const {
        if (folder == cRootFolder)
            return Entry(otFolder, IDOf(folder), {{PR_DISPLAY_NAME, FProfile.Name}});
        const std::string parent = ParentOf(folder);
        std::vector<TCvMAPIPropValue> values{
            {PR_DISPLAY_NAME, folder == cInbox ? "Inbox" : folder.substr(parent.size() + 1)},
            {PR_PARENT_ENTRYID, TBlob{IDOf(parent)}},
        };
        if (const std::optional<TFiles>& files = FFolders.at(folder)) {
            const auto unread = std::ranges::count_if(*files, [](const auto& file) { return !IsSeen(file.second); });
            values.insert(values.end(), {{PR_CONTENT_COUNT, files->size()}, {PR_CONTENT_UNREAD, unread}});
        }
        return Entry(otFolder, IDOf(folder), std::move(values));
    }

    std::optional<TMailEntry> MessageEntry(const std::string& folder, const std::string& unique, TEntryDetail detail) {
        // Another program renames the file whenever it changes the message's flags, even between its header and its
        // body.
        for (;;) {
            const auto path = FindFile(folder, unique);
            if (!path)
                return std::nullopt;
            std::optional<std::vector<TCvMAPIPropValue>> values;
            try {
                values = ReadMessage(*path, detail);
            } catch (const ECvMAPIException& error) {
                if (error.ErrorCode != MAPI_E_NOT_FOUND)
                    throw;
            }
            if (values) {
                values->push_back({PR_PARENT_ENTRYID, TBlob{IDOf(folder)}});
                return Entry(otMessage, Concat(IDOf(folder), "/", unique), std::move(*values));
            }
        }
    }

    TMaildirProfile FProfile;
    TFolders FFolders;
};

class TMaildirProvider final : public IMailProvider {
public:
    std::vector<std::string> Profiles() const override {
        std::vector<std::string> names;
        names.reserve(FProfiles.size());
        for (const TMaildirProfile& profile : FProfiles)
            names.push_back(profile.Name);
        return names;
    }

    std::string DefaultProfile() const override {
        const auto found = std::ranges::find_if(FProfiles, &TMaildirProfile::IsDefault);
        return found == FProfiles.end() ? "" : found->Name;
    }

    bool HasPassword(std::string_view name) const override {
        const TMaildirProfile* profile = Find(name);
        return profile && !profile->PasswordSHA256.empty();
    }

    std::unique_ptr<IMailbox> Logon(std::string_view name, std::string_view password) override {
        const TMaildirProfile* found = Find(name);
        if (!found)
            throw CreateCvMAPIException(MAPI_E_LOGON_FAILED, "The profile \"%s\" does not exist!", {name});
        if (!found->PasswordSHA256.empty() && !CvSameSecret(SHA256Hex(password), found->PasswordSHA256))
            throw CreateCvMAPIException(MAPI_E_LOGON_FAILED, "The password for the profile \"%s\" is wrong!", {name});
        if (found->Maildir.empty() || !DirectoryExists(found->Maildir + "/cur"))
            throw CreateCvMAPIException(MAPI_E_LOGON_FAILED, "\"%s\" of the profile \"%s\" is not a Maildir!",
                                        {found->Maildir, name});
        return std::make_unique<TMaildir>(*found);
    }

private:
    const TMaildirProfile* Find(std::string_view name) const {
        const auto found =
            std::ranges::find_if(FProfiles, [&](const auto& each) { return CvSameText(each.Name, name); });
        return found == FProfiles.end() ? nullptr : &*found;
    }

    static std::string SHA256Hex(std::string_view text) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
            throw CreateCvMAPIException(MAPI_E_LOGON_FAILED, "The password cannot be checked!");
        return CvHexEncode({reinterpret_cast<const char*>(digest), size});
    }

    std::vector<TMaildirProfile> FProfiles = ReadMailSettings().Profiles;
};

}  // namespace

std::vector<TCvMAPIPropValue> ReadMessageFile(const std::string& path) {
    auto values = ReadMessage(path, edAll);
    if (!values)
        throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The message file \"%s\" does not exist!", {path});
    values->push_back({PR_OBJECT_TYPE, otMessage});
    return std::move(*values);
}

TMessageContent ReadMessageFileContent(const std::string& path) {
    return ReadContent(path);
}

std::unique_ptr<IMailProvider> CreateMaildirProvider() {
    return std::make_unique<TMaildirProvider>();
}

}  // namespace corvane
