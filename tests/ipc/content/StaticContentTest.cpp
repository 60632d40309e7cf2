/*
 * Runs a TCvAppServer inside the test process and checks how it finds, guards, caches and sends
 * static files. Each test has a temporary folder with a web root and an archive folder, fills them
 * through PutOnDisk and PutInArchive, and asks for files over a raw connection through Get.
 * StaticContentFrom repeats its tests with the same files on disk, in a module's archive and in
 * the server's, combined with caching that is off, on or impossible. Several tests change links or
 * folders between requests or during them, so what the server remembers is tested too.
 */
#include <fmt/core.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <thread>

#include "ipc/uCvAppServer.h"
#include "platform/common/Codings.h"
#include "platform/rtl/Files.h"
#include "tests/support/HttpReply.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

using TFiles = std::map<std::string, std::string>;

/// Python writes whatever entry names it is given, which the zip program does not.
std::string Zip(const TFiles& files) {
    const TTempDir folder;
    std::vector<std::string> command{"/usr/bin/python3", "-c",
                                     "import sys, zipfile\n"
                                     "with zipfile.ZipFile(sys.argv[1], 'w') as archive:\n"
                                     "    for name, text in zip(sys.argv[2::2], sys.argv[3::2]):\n"
                                     "        archive.writestr(name, bytes.fromhex(text))",
                                     folder.Path("a.zip")};
    // The script reads names and contents in turn after the archive's path. Contents travel as
    // hex, because a program argument cannot hold a null byte and one of the access files below
    // contains some.
    for (const auto& [name, content] : files)
        command.insert(command.end(), {name, CvHexEncode(content)});
    EXPECT_EQ(RunProcess(command).Output, "");
    return ReadFile(folder.Path("a.zip"));
}

/// An access file that would admit anybody, if it could be read.
constexpr std::string_view cUnreadable = "[Authentication]\nRequire=none\n; unreadable\n";

/// The archive with each entry of `cUnreadable` damaged: its bytes no longer match their checksum.
std::string Damaged(std::string archive) {
    // Works on the finished archive because writestr stores entries uncompressed by default, so
    // the text can be found in it. The replacement has the same length, which keeps all offsets
    // right. An archive without that text comes back unchanged.
    return ReplaceAll(archive, "; unreadable", "; UNREADABLE");
}

// Joins the names without normalising them: "../../../planted.txt" below "shop/" becomes
// "shop/../../../planted.txt".
TFiles Below(std::string_view folder, const TFiles& files) {
    TFiles moved;
    for (const auto& [name, content] : files)
        moved.emplace(Concat(folder, name), content);
    return moved;
}

class StaticContent : public testing::Test {
protected:
    StaticContent() {
        Server.SetName("Site");
        // The path of two levels shows that the server takes its binding's prefix off before it
        // looks for a file. Get puts the same prefix in front of each path.
        Server.SetBindings({Concat("http://127.0.0.1:", std::to_string(Port), "/two/levels/")});
        ForceDirectories(Folder.Path("www"));
        ForceDirectories(Folder.Path("rsc"));
        Server.SetWebServerRootDir(Folder.Path("www"));
        Server.SetResourceDir(Folder.Path("rsc"));
        // Any user name is known, with the password "pw". Whether a user gets a file therefore
        // depends on the access files alone.
        Server.OnGetStoredPassword = [](TCvCustomHTTPServer& server, auto, std::string_view user) {
            return std::optional(TCvStoredPassword{server.CalculatePasswordHash(user, "pw")});
        };
    }

    // Writes below the web root as it is at the moment of the call. Once caching is on, that is
    // the version folder, so a test must choose its settings first. The root has to lie inside the
    // test's folder, as its path is cut off in front.
    void PutOnDisk(const TFiles& files) {
        for (const auto& [name, content] : files)
            Folder.Write(Server.GetWebServerRootDir().substr(Folder.Path().size()) + name, content);
    }
    /// Each file of `cUnreadable` becomes a link to nothing.
    void PutOnDiskUnreadable(const TFiles& files) {
        PutOnDisk(files);
        for (const auto& [name, content] : files)
            if (content == cUnreadable) {
                // The name is there but cannot be opened, which holds for root as well; taking
                // away permissions would not stop root. The file must go first, since symlink does
                // not replace an existing one.
                const std::string path = Server.GetWebServerRootDir() + name;
                ASSERT_TRUE(fs::remove(path) && symlink("gone", path.c_str()) == 0) << path;
            }
    }
    void PutInArchive(std::string_view key, const TFiles& files) {
        Folder.Write(Concat("rsc/", key, ".rsc"), Damaged(Zip(files)));
    }

    // The path goes into the request line as it is, so dots, escapes and backslashes reach the
    // server unaltered. Each additional header has to bring its own line end.
    TReply Get(std::string_view path, std::string_view user = {}, std::string_view headers = {}) const {
        const std::string credentials =
            user.empty() ? "" : Concat("Authorization: Basic ", CvBase64Encode(Concat(user, ":pw")), "\r\n");
        TRawConnection connection(Port);
        connection.Send(
            Concat("GET /two/levels/html/", path, " HTTP/1.1\r\nHost: 127.0.0.1\r\n", credentials, headers, "\r\n"));
        return TReply(connection.ReadHttpReply());
    }
    int StatusOf(std::string_view path, std::string_view user = {}) const {
        // Takes the code from the front of a status such as "404 The requested file...". Text that
        // is no number gives 0, which matches none of the expected codes.
        return TryStrToInt(Get(path, user).Status().substr(0, 3)).value_or(0);
    }

    // Members are destroyed in reverse order, so the server is gone before its folder is.
    const TTempDir Folder;
    const std::uint16_t Port = FreePort();
    TCvAppServer Server;
};

TEST_F(StaticContent, LooksOnDiskThenInTheModulesArchiveThenInTheServers) {
    PutOnDisk({{"shop/a.txt", "disk"}, {"disk/index.html", "disk index"}});
    // The key is in capitals while the requests say "shop", so the match must ignore case. "Site"
    // is the name that the fixture gave the server.
    PutInArchive("SHOP", {{"a.txt", "module"}, {"img/b.png", "module"}, {"index.html", "module index"}});
    PutInArchive("Site", {{"shop/img/b.png", "server"},
                          {"shop/c.css", "server"},
                          {"c.css", "root"},
                          {"lib/util.js", "script"},
                          {"index.htm", "root index"},
                          {"x.abcxyz", "odd"},
                          {"d.pdf", "pdf"}});
    // An archive that cannot be read must not keep the server from starting or from using the
    // others.
    Folder.Write("rsc/broken.rsc", "PK but no archive");
    Server.SetActive(true);

    // The rows follow the search order. "shop/c.css" exists below "shop/" in the server's archive,
    // while "other/c.css" falls back to the one at its root. "shop/lib/util" is found as
    // lib/util.js, with the extension added, and an unknown extension becomes part of the content
    // type.
    const struct {
        std::string_view Path, Body, Type;
    } cases[] = {
        {"shop/a.txt", "disk", "text/plain"},
        {"shop/img/b.png", "module", "image/png"},
        {"shop/c.css", "server", "text/css"},
        {"other/c.css", "root", "text/css"},
        {"shop/lib/util", "script", "application/javascript"},
        {"shop/", "module index", "text/html"},
        {"shop", "module index", "text/html"},
        {"disk", "disk index", "text/html"},
        {"", "root index", "text/html"},
        {"d.pdf", "pdf", "application/pdf"},
        {"x.abcxyz", "odd", "text/.abcxyz"},
    };
    for (const auto& [path, body, type] : cases) {
        const TReply reply = Get(path);
        EXPECT_EQ(reply.Body, body) << path;
        EXPECT_EQ(reply.Header("Content-Type"), type) << path;
    }
    // Both ends of a range count, from zero: bytes 1 to 2 of "disk" are "is".
    EXPECT_EQ(Get("shop/a.txt", "", "Range: bytes=1-2\r\n").Body, "is");
    EXPECT_EQ(Get("shop/page.html").Status(), "404 The requested file page.html does not exist!");
    // The old default name redirects to index.html, and the escaped space and the query must
    // survive in the new address.
    EXPECT_THAT(Get("a%20b/Default.html?x=1").Header("Location"), EndsWith("/two/levels/html/a%20b/index.html?x=1"));
}

TEST_F(StaticContent, ServesLinkedArchivesAndLetsTheApplicationAnswerTheRest) {
    const std::string linked = Zip({{"a.txt", "linked"}});
    // The registration takes either the bytes of an archive, as for "Site", or a file name, as
    // here; the name is relative to the program's folder.
    const std::string besideProgram =
        fs::relative(Folder.Write("shop.zip", Zip({{"b.txt", "named"}})), ProgramPath(""));
    const TResourceRegistration site("Site", linked);
    const TResourceRegistration shop("Shop", besideProgram);
    PutInArchive("site", {{"a.txt", "loses to the linked one"}});
    Server.SetWebServerRootDir("c:\\inetpub");
    // Asked only for what neither archive holds. The body is set in both cases, but the test
    // expects it to arrive with the 200 and not with the 404.
    Server.SetOnResponse([](auto&, TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        response.StatusCode = request.UrlData.Document == "made.txt" ? 200 : 404;
        response.SetResponseText("made");
    });
    Server.SetActive(true);

    EXPECT_EQ(Get("a.txt").Body, "linked");
    EXPECT_EQ(Get("shop/b.txt").Body, "named");
    EXPECT_EQ(Get("made.txt").Body, "made");
    EXPECT_EQ(Get("other.txt").Body, "");
    // The registrations are locals and end before the fixture's server does, so the server is
    // stopped while they still exist.
    Server.SetActive(false);
}

TEST_F(StaticContent, KeepsOneCacheFolderForItsOwnVersion) {
    // The three names begin alike, but only the first is a whole version number. Only that folder
    // may be removed as an outdated cache; the other two hold somebody's files.
    for (const char* name : {"www/.V1.1.0.3/old.txt", "www/.Videos/film.mp4", "www/.V2go/notes.txt"})
        Folder.Write(name, "x");
    Server.SetCacheGeneratedFiles(true);
    EXPECT_EQ(Server.GetWebServerRootDir(), Folder.Path("www/.V1.2.0.7/"));
    EXPECT_FALSE(DirectoryExists(Folder.Path("www/.V1.1.0.3")));
    EXPECT_TRUE(FileExists(Folder.Path("www/.Videos/film.mp4")) && FileExists(Folder.Path("www/.V2go/notes.txt")));

    // A root that already ends in a version folder is not nested: the old version is replaced by
    // the server's own.
    Server.SetWebServerRootDir(Folder.Path("www/.V1.1.0.3/"));
    EXPECT_EQ(Server.GetWebServerRootDir(), Folder.Path("www/.V1.2.0.7/"));
    Server.SetWebServerRootDir(Folder.Path("www/.Videos"));
    // Switching caching off takes the version folder off the root again, and must leave ".Videos"
    // in place although it begins like one.
    Server.SetCacheGeneratedFiles(false);
    EXPECT_EQ(Server.GetWebServerRootDir(), Folder.Path("www/.Videos/"));

    // A root with a drive letter keeps its backslashes when the version folder is added, and no
    // folder of that name may appear on disk.
    Server.SetWebServerRootDir("D:\\site");
    Server.SetCacheGeneratedFiles(true);
    EXPECT_EQ(Server.GetWebServerRootDir(), "D:\\site\\.V1.2.0.7\\");
    EXPECT_FALSE(DirectoryExists(Server.GetWebServerRootDir()));
}

TEST_F(StaticContent, CachesAFileInItsOwnFolder) {
    PutInArchive("shop", {{"index.html", "shop index"}});
    PutInArchive("Site", {{"index.html", "root index"}});
    Server.SetCacheGeneratedFiles(true);
    Server.SetActive(true);

    EXPECT_EQ(Get("shop").Header("Quarn-Cached"), "True");
    EXPECT_EQ(ReadFile(Server.GetWebServerRootDir() + "shop/index.html"), "shop index");
    std::vector<std::string> written;  // and no draft left beside it
    for (const auto& entry : fs::directory_iterator(Server.GetWebServerRootDir() + "shop"))
        written.push_back(entry.path().filename());
    EXPECT_THAT(written, testing::ElementsAre("index.html"));
    // This second request can be answered from the copy on disk.
    EXPECT_EQ(Get("shop").Header("Accept-Ranges"), "bytes");
    EXPECT_EQ(Get("").Body, "root index");
    // The root's index stands in for a folder that does not exist. Caching it under the requested
    // path would leave a new folder for each invented name.
    EXPECT_EQ(Get("invented/index.html").Body, "root index");
    EXPECT_FALSE(DirectoryExists(Server.GetWebServerRootDir() + "invented"));
}

TEST_F(StaticContent, TakesWhatALinkLeadsToOutsideTheWebRootForMissing) {
    PutOnDisk({{"real.txt", "inside"}, {"page.shtml", R"(<!--#include file="out/secret.txt" -->)"}});
    Folder.Write("outside/secret.txt", "kept out");
    Folder.Write("outside/shop/b.txt", "planted");
    // Ends in a slash, which the expression below drops before it appends "-old". The result is
    // "www-old" beside "www", which a plain comparison of prefixes would take for the root's
    // inside.
    const std::string www = Server.GetWebServerRootDir();
    // A folder beside the web root whose name begins with the root's own lies outside it too.
    const std::string beside = Folder.Write(
        www.substr(Folder.Path().size(), www.size() - Folder.Path().size() - 1) + "-old/secret.txt", "kept out");
    // Only near.txt leads to a file within the root and must still be served. The other links end
    // outside.
    for (const auto& [link, target] : {std::pair{"link.txt", Folder.Path("outside/secret.txt")},
                                       {"out", Folder.Path("outside")},
                                       {"beside.txt", beside},
                                       {"near.txt", std::string("real.txt")}})
        ASSERT_EQ(symlink(target.c_str(), (www + link).c_str()), 0) << link;
    Server.SetActive(true);

    EXPECT_EQ(Get("near.txt").Body, "inside");
    for (const char* path : {"link.txt", "out/secret.txt", "out/", "beside.txt"})
        EXPECT_EQ(StatusOf(path), 404) << path;
    EXPECT_THAT(Get("page.shtml").Body, Not(HasSubstr("kept out")));
    Server.SetActive(false);

    // A cache folder that leads elsewhere gets no copy, and the file is served from the archive all the same.
    Server.SetCacheGeneratedFiles(true);
    // The folder is made by hand so that the link is in place before the server stores its first
    // copy there.
    ForceDirectories(Server.GetWebServerRootDir());
    ASSERT_EQ(symlink(Folder.Path("outside/shop").c_str(), (Server.GetWebServerRootDir() + "shop").c_str()), 0);
    PutInArchive("shop", {{"b.txt", "archived"}});
    Server.SetActive(true);
    EXPECT_EQ(Get("shop/b.txt").Body, "archived");
    // Asked twice, because the second reply could come from a cached copy. The file behind the
    // link must be neither sent nor overwritten.
    EXPECT_EQ(Get("shop/b.txt").Body, "archived");
    EXPECT_EQ(ReadFile(Folder.Path("outside/shop/b.txt")), "planted");
}

TEST_F(StaticContent, TakesWhereAWebRootThatIsALinkLedBeforeForOutside) {
    // A release is put in place by pointing the web root at its folder. The second has a link back to the first, and a
    // link to where it lies itself, which leads elsewhere once it is moved. Files are served from each place first, so
    // that the workers have found where the root led then.
    Folder.Write("one/a.txt", "one");
    Folder.Write("one/secret.txt", "kept out");
    Folder.Write("two/a.txt", "two");
    Folder.Write("two/page.shtml", R"(<!--#include file="back/secret.txt" --><!--#include file="here/secret.txt" -->)");
    ASSERT_EQ(symlink("../one", Folder.Path("two/back").c_str()), 0);
    ASSERT_EQ(symlink("../two", Folder.Path("two/here").c_str()), 0);
    // The new link is made under another name and renamed over the old one. That is a single step,
    // so "site" exists at every moment for the running server.
    const auto pointAt = [&](const char* release) {
        ASSERT_EQ(symlink(release, Folder.Path("next").c_str()), 0);
        fs::rename(Folder.Path("next"), Folder.Path("site"));
    };
    const auto expectKeptOut = [&] {
        // Repeated so that different workers are likely to answer, each with what it remembers of
        // the root.
        for (int i = 0; i < 20; ++i) {
            for (const char* path : {"here/secret.txt", "back/secret.txt"})
                EXPECT_EQ(StatusOf(path), 404) << path;
            EXPECT_THAT(Get("page.shtml").Body, Not(HasSubstr("kept out")));
        }
    };
    pointAt("one");
    Server.SetWebServerRootDir(Folder.Path("site"));
    Server.SetActive(true);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Get("a.txt").Body, "one");

    pointAt("two");
    expectKeptOut();

    // Moved away, with another folder made where it lay.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Get("a.txt").Body, "two");
    fs::rename(Folder.Path("two"), Folder.Path("three"));
    pointAt("three");
    // Gives the link "here" something to find. It says "../two", which from the moved folder
    // "three" now means this new folder and no longer the release itself.
    Folder.Write("two/secret.txt", "kept out");
    expectKeptOut();
    EXPECT_EQ(Get("a.txt").Body, "two");
}

TEST_F(StaticContent, ServesNoFileThatALinkReplacedAfterTheFileWasFound) {
    Server.SetActive(true);
    // A page is read for its includes, a plain file is sent as it lies: both must be the file that was found inside.
    for (const std::string name : {"page.shtml", "file.txt"}) {
        SCOPED_TRACE(name);
        const std::string outside = Folder.Write("outside/" + name, "kept out");
        const std::string kept = Folder.Write("kept/" + name, "inside");
        const std::string inside = Server.GetWebServerRootDir() + name;
        // Puts a link to the outside in the file's place and the file back again, each in one step and as quickly as
        // the other, while it is asked.
        std::atomic<bool> done = false;
        // Until the first round is done there is no file under this name, so early requests may
        // well find nothing.
        std::jthread swapper([&] {
            const std::string link = inside + ".link";
            const std::string file = inside + ".file";
            // Both the link and the file are prepared under other names and renamed into place.
            // The hard link brings back the same content each time, while "kept" itself stays
            // where it is.
            while (!done) {
                fs::create_symlink(outside, link);
                fs::rename(link, inside);
                fs::create_hard_link(kept, file);
                fs::rename(file, inside);
            }
        });
        int served = 0;
        for (int i = 0; i < 400; ++i) {
            const TReply reply = Get(name);
            EXPECT_THAT(reply.Body, Not(HasSubstr("kept out")));
            served += reply.Body == "inside";
        }
        // Ends the swapper's loop. The thread is joined when it goes out of scope, and without
        // this the test would wait there forever.
        done = true;
        // If the file was never served, the check in the loop would have proved nothing.
        EXPECT_GT(served, 0);
    }
}

TEST_F(StaticContent, PagesThatCacheTheirIncludesDoNotWaitForEachOther) {
    TFiles files;
    for (int i = 0; i < 40; ++i) {
        // The outer angle brackets are part of the page, so page 7 must come out as "<7>". A
        // missing or foreign part shows at once.
        files[fmt::format("page{}.shtml", i)] = fmt::format(R"(<<!--#include file="part{}.txt" -->>)", i);
        files[fmt::format("part{}.txt", i)] = std::to_string(i);
    }
    PutInArchive("shop", files);
    Server.SetCacheGeneratedFiles(true);
    Server.SetActive(true);

    std::vector<std::jthread> clients;
    for (int client = 0; client < 4; ++client)
        clients.emplace_back([&, client] {
            // Clients 0 and 2 take the even pages, 1 and 3 the odd ones. Each page is thus asked
            // for by two clients at about the same time, while the other two cache different
            // pages.
            for (int i = client % 2; i < 40; i += 2)
                EXPECT_EQ(Get(fmt::format("shop/page{}.shtml", i)).Body, fmt::format("<{}>", i));
        });
}

enum TSource { Disk, ModuleArchive, ServerArchive };
enum TCaching { Off, On, Unwritable };

/// The same files below "shop/", wherever they lie.
class StaticContentFrom : public StaticContent, public testing::WithParamInterface<std::tuple<TSource, TCaching>> {
protected:
    // The root and the caching are set before any file is written, since both decide where
    // PutOnDisk writes. Only the module's archive gets the names as they are; the other two places
    // need "shop/" in front.
    void Serve(const TFiles& files) {
        const auto [source, caching] = GetParam();
        if (caching == Unwritable)  // even for root: it lies below a file
            Server.SetWebServerRootDir(Folder.Write("file", "") + "/www");
        Server.SetCacheGeneratedFiles(caching != Off);
        if (source == Disk)
            PutOnDiskUnreadable(Below("shop/", files));
        else if (source == ModuleArchive)
            PutInArchive("shop", files);
        else
            PutInArchive("Site", Below("shop/", files));
        Server.SetActive(true);
    }
};

// Disk with Unwritable is left out, as files cannot be put below a root that cannot exist.
INSTANTIATE_TEST_SUITE_P(, StaticContentFrom,
                         testing::Values(std::tuple(Disk, Off), std::tuple(Disk, On), std::tuple(ModuleArchive, Off),
                                         std::tuple(ModuleArchive, On), std::tuple(ModuleArchive, Unwritable),
                                         std::tuple(ServerArchive, Off), std::tuple(ServerArchive, On),
                                         std::tuple(ServerArchive, Unwritable)));

TEST_P(StaticContentFrom, TheAccessFileBesideAFileApplies) {
    // Folder "open" has no access file and is open to all, although "shop" above it asks for a
    // user: rules are not inherited. The literal for "utf16" needs its s suffix, or it would end
    // at the first null byte.
    Serve({{".access", "[Authentication]\nRequire=valid-user\n"},
           {"index.html", "x"},
           {"open/a.txt", "x"},
           {"open/page.shtml", R"(<!--#include file="../staff/included.txt" -->)"},
           {"staff/.access", "[Authentication]\r\nRequire=list\r\n[Users]\r\nAlice=\r\n"},
           {"staff/index.html", "x"},
           {"staff/included.txt", "part"},
           {"broken/.access", "[Authentication\nRequire=list"},
           {"broken/a.txt", "x"},
           {"utf16/.access", "[\0A\0"s},
           {"utf16/a.txt", "x"},
           {"unreadable/.access", std::string(cUnreadable)},
           {"unreadable/a.txt", "x"},
           {"unreadable/index.html", "x"}});
    // The page may include a part that its reader could not ask for directly, as the 401 for the
    // same file below shows.
    EXPECT_EQ(Get("shop/open/page.shtml").Body, "part");

    // 401 means that no user was given, 403 that a known one is not admitted. Access files that
    // cannot be parsed or read close their folder even to a valid user. "Alice" in the list admits
    // "alice", and an access file itself is reported missing however its name is spelled.
    const struct {
        std::string_view Path, User;
        int Status;
    } cases[] = {
        {"shop", "", 401},
        {"shop/", "", 401},
        {"shop/index.html", "", 401},
        {"shop", "bob", 200},
        {"shop/open/a.txt", "", 200},
        {"shop/staff/included.txt", "", 401},
        {"shop/staff/", "", 401},
        {"shop//staff/./index.html", "bob", 403},
        {"shop/staff/index.html", "alice", 200},
        {"shop/broken/a.txt", "alice", 403},
        {"shop/utf16/a.txt", "alice", 403},
        {"shop/unreadable/a.txt", "alice", 403},
        {"shop/unreadable/", "alice", 403},
        {"shop/staff/.access", "alice", 404},
        {"shop/staff/.ACCESS", "alice", 404},
        {"shop/staff/%2eaccess", "alice", 404},
        {"shop/staff/.access/", "alice", 404},
        {"shop%2fstaff%5c.access", "alice", 404},
    };
    // The second round repeats all requests, so a cached copy must obey the same rules as the
    // original.
    for (const char* round : {"first", "from the cache"})
        for (const auto& [path, user, status] : cases)
            EXPECT_EQ(StatusOf(path, user), status) << path << " as '" << user << "', " << round;
}

TEST_P(StaticContentFrom, NothingLeadsOutsideTheWebRoot) {
    Folder.Write("secret.txt", "SECRET");
    // Two depths are needed to reach secret.txt: from "www/shop" it is two levels up, and three
    // once caching puts the version folder in between.
    TFiles files{{"page.shtml", R"(<!--#include file="../../../secret.txt" --><!--#include file="../../secret.txt" -->)"
                                R"(<!--#include file="../../../planted.txt" -->)"}};
    // Only an archive can carry such names. On disk, writing them would itself put the files
    // outside the root.
    if (std::get<TSource>(GetParam()) != Disk)
        files.insert(
            {{"../../../planted.txt", "SECRET"}, {"..\\..\\planted.txt", "SECRET"}, {"/planted.txt", "SECRET"}});
    Serve(files);

    // Besides plain dots there are escaped ones, doubly escaped ones, overlong UTF-8, backslashes,
    // a null byte and an absolute path.
    for (const std::string& path :
         {"../secret.txt"s, "../../secret.txt"s, "shop/../../secret.txt"s, "%2e%2e/secret.txt"s, "..%2fsecret.txt"s,
          "..%5csecret.txt"s, "shop\\..\\..\\secret.txt"s, "%252e%252e/secret.txt"s, "%c0%ae%c0%ae/secret.txt"s,
          "shop/page.shtml%00/../../../secret.txt"s, Folder.Path("secret.txt"), "shop/../../../planted.txt"s,
          "shop/..%5c..%5cplanted.txt"s, "shop//planted.txt"s, "shop/page.shtml"s})
        EXPECT_THAT(Get(path).Body, Not(HasSubstr("SECRET"))) << path;
    // A refused include is named as the page names it, and where the files are stays the server's own.
    EXPECT_THAT(Get("shop/page.shtml").Body, AllOf(HasSubstr("../../../secret.txt"), Not(HasSubstr(Folder.Path()))));
    // With caching on, entries may be copied to disk; none may land there under a planted name,
    // inside the root or outside it.
    for (const auto& entry : fs::recursive_directory_iterator(Folder.Path()))
        EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr("planted")));
}

TEST_F(StaticContent, AFileThatStandsInForAnotherKeepsItsOwnRules) {
    PutInArchive("Site", {{".access", "[Authentication]\nRequire=valid-user"}, {"a.txt", "x"}});
    PutInArchive("shop", {{"open.txt", "x"}});
    Server.SetCacheGeneratedFiles(true);
    Server.SetActive(true);
    // The file lies in the server's archive and stands in for one in "shop", so the rule of the
    // server's archive applies. The request with a user comes first: the copy it may leave in the
    // cache must not be given to one without.
    EXPECT_EQ(StatusOf("shop/a.txt", "bob"), 200);
    EXPECT_EQ(StatusOf("shop/a.txt"), 401);
    EXPECT_EQ(StatusOf("shop/open.txt"), 200);
}

}  // namespace
}  // namespace corvane::test
