/*
 * Checks what reaches the client for the body, status and headers that a handler sets. Each test
 * hands Serve a handler, which picks its case by the document or query of the request, and then
 * compares the parsed reply with a table or a file. TReply joins the values of a repeated header
 * with a bar, so such a header is compared as one text. The second half serves files from a
 * temporary folder through ServeFolder: byte ranges, and pages whose include directives are
 * expanded on the way out.
 */
#include <filesystem>

#include "platform/rtl/Files.h"
#include "tests/network/server/ServerFixture.h"

namespace corvane::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using HttpReply = TServerFixture;

TEST_F(HttpReply, SendsEachKindOfBody) {
    const TTempDir folder;
    // 70,003 bytes. The different ending shows whether the last part arrived, which a lost tail of
    // equal letters would show only by length.
    const std::string content = std::string(70'000, 'a') + "end";
    const std::string file = folder.Write("content", content);
    const auto serving = Serve([&](TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        const std::string& kind = request.UrlData.Document;
        // The chunk size must not change what arrives. Chunks of 20,000 would cut this content
        // into three full ones and a rest of 10,003, and a size of 1 is the extreme.
        response.MaxChunkSize = kind == "text" ? 1 : 20'000;
        if (kind == "text")
            response.SetResponseText(content);
        else if (kind == "buffer")
            response.SetResponseBuffer(AsBytes(content));
        else if (kind == "stream")
            response.SetResponseStream(std::make_shared<TMemoryStream>(content));
        else if (kind == "filestream")
            response.SetResponseStream(std::make_shared<TFileStream>(file, fmOpenRead));
        else if (kind == "file")
            response.SetResponseFileName(file);
    });
    TRawConnection client(Port);
    for (const std::string kind : {"text", "buffer", "stream", "filestream", "file"}) {
        // Both requests go out together. The reply to HEAD must give the length without a body, as
        // a stray byte of it would be read as the beginning of the reply to GET.
        client.Send(RequestText("HEAD /" + kind) + RequestText("GET /" + kind));
        EXPECT_EQ(TReply(client.ReadUntil("\r\n\r\n")).Header("Content-Length"), "70003") << kind;
        const TReply reply(client.ReadHttpReply());
        EXPECT_EQ(reply.Status(), "200 OK") << kind;
        EXPECT_TRUE(reply.Body == content) << kind;
    }

    // No branch of the handler fits this document, so the reply shows the defaults. HTTP/1.0
    // without keep-alive closes the connection, which lets the client read to the end.
    client.Send("GET /untouched HTTP/1.0\r\n\r\n");
    const TReply last(client.ReadToEnd());
    EXPECT_EQ(last.Header("Content-Type"), "text/html");
    EXPECT_EQ(last.Header("Content-Length"), "0");
    EXPECT_EQ(last.Header("Keep-Alive"), "");
}

TEST_F(HttpReply, TurnsExceptionsIntoErrorPages) {
    struct TCase {
        std::function<void()> Raise;
        std::string_view Status;
        std::string_view Heading;
        // A case that leaves out its last fields gets empty ones, which means that no heading or
        // no challenge is expected.
        std::string_view Challenge;
    };
    // The code becomes the status where it is one; 0 gives status 500 but stays in the heading.
    // Messages are escaped, and other exceptions are named by their type. A logoff sends 401
    // without a challenge. The connection error 1229, and a thrown value that is no exception
    // object, end the connection without a reply.
    const TCase cases[] = {{[] { throw ECvHTTPNotFound("<b>", 404); }, "404 Not Found", "ERROR 404: &lt;b&gt;"},
                           {[] { throw ECvHTTPException("x", 0); }, "500 Internal Server Error", "ERROR 0: x"},
                           {[] { throw EConvertError("x"); }, "500 Internal Server Error", "EConvertError: x"},
                           {[] { throw std::runtime_error("x"); }, "500 Internal Server Error", "runtime_error: x"},
                           {[] { throw ECvHTTPAuthenticationFailure(authBasic, "Who?", 401); }, "401 Unauthorized",
                            "Who?", R"(Basic realm="Corvane")"},
                           {[] { throw ECvHTTPLogoff(authBasic, "Bye", 401); }, "401 Unauthorized", "Bye"},
                           {[] { throw ECvHTTPConnection("x", -1); }, "500 OK"},
                           {[] { throw ECvHTTPConnection("x", 1229); }, ""},
                           {[] { throw 42; }, ""}};
    const auto serving = Serve([&](TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        // Set before the throw to show what survives it: the cookie goes out with the error page,
        // while the page takes the place of the stream.
        response.AddCookie("kept", "1");
        response.SetResponseStream(std::make_shared<TMemoryStream>("dropped"));
        // The document is the index into the table, so /3 raises the fourth case.
        cases[StrToInt(request.UrlData.Document)].Raise();
    });
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const TReply reply = Get("/" + std::to_string(i));
        EXPECT_EQ(reply.Status(), cases[i].Status);
        EXPECT_EQ(Cut(Cut(reply.Body, "<H1>").After, "</H1>").Before, cases[i].Heading);
        EXPECT_EQ(reply.Header("WWW-Authenticate"), cases[i].Challenge);
        // The cookie is expected just where an error page is, which the table marks by a heading.
        EXPECT_EQ(reply.Header("Set-Cookie"), cases[i].Heading.empty() ? "" : "kept=1");
    }
}

TEST_F(HttpReply, SendsHeadersInOrderAndNoForgedOnes) {
    // Each line becomes a header of its own. The lock lasts until the end of this statement,
    // before the server is activated.
    Server.CSPDirectives.Lock()->Lines = {"default-src 'self'", "img-src *"};
    const std::string large(5000, 'v');
    const auto serving = Serve([&](TCvHTTPServerRequest&, TCvHTTPServerResponse& response) {
        response.AddCookie("ab", "0");
        response.AddCookie("a", "1");
        // Replaces the cookie of the same name. The cookie "ab" stays, although its name begins
        // with the same letter.
        response.AddCookie("a", "2; Path=/");
        // Longer than the other headers by far, so that a reply also has to fit when its head
        // grows.
        response.AddUnknownHeader("X-Large", large);
        // From here on, line breaks are put into the description, the content type, a header's
        // value and a header's name. None of them may start a new line in the reply.
        response.StatusDescription = "Fine\r\nForged: 1";
        response.ContentType = "text/plain\nForged: 2";
        // The length is given because the text contains a zero character, at which a plain literal
        // would end. The 13 characters include that zero and the line break.
        response.AddUnknownHeader("X-Value", std::string_view("a\0\r\nForged: 3", 13));
        response.AddUnknownHeader("X-Name: a\r\nForged", "4");
    });
    // A worker builds each reply in the memory that its replies before have left.
    for (int round = 0; round < 2; ++round) {
        const TReply reply = Get("/");
        EXPECT_EQ(reply.Header("Content-Security-Policy"), "default-src 'self'|img-src *");
        EXPECT_EQ(reply.Header("Set-Cookie"), "ab=0|a=2; Path=/");
        EXPECT_EQ(reply.Header("X-Large"), large);
        // Looks for a header with that very name. The words may remain inside another header's
        // value, where they do no more than lengthen it.
        EXPECT_EQ(reply.Header("Forged"), "");
        EXPECT_EQ(reply.Head.find('\0'), std::string::npos);
    }
}

TEST_F(HttpReply, DeflatesTextOnlyForAClientThatAcceptsIt) {
    const std::string text(10'000, 'z');
    const auto serving = Serve([&](TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        // The handler only asks for the encoding. Whether it is used depends on the request.
        if (request.UrlData.Document != "plain")
            response.ContentEncoding = "deflate";
        response.SetResponseText(text);
    });
    EXPECT_EQ(Curl({"--compressed", Url("/")}), text);

    // A weight of 0 refuses an encoding, however many decimals it has, and one that is not a
    // number counts as a refusal. The asterisk speaks for encodings that are not named, so
    // "gzip;q=1, *;q=0.1" admits deflate. Names must match as a whole, which rules out "deflated",
    // but in any letter case.
    const std::pair<std::string_view, bool> cases[] = {{"gzip, deflate", true},
                                                       {"DEFLATE;q=0.5", true},
                                                       {"gzip;q=1, *;q=0.1", true},
                                                       {"deflate ; q=1 ,gzip", true},
                                                       {"deflate;q=0, gzip", false},
                                                       {"deflate;q=0.000", false},
                                                       {"*;q=0, gzip", false},
                                                       {"gzip, *;q=0", false},
                                                       {"deflate;q=x", false},
                                                       {"deflated, gzip", false},
                                                       {"gzip", false},
                                                       {"", false}};
    for (const auto& [accepted, deflated] : cases) {
        const TReply reply = Get("/", accepted.empty() ? "" : Concat("Accept-Encoding: ", accepted, "\r\n"));
        EXPECT_EQ(reply.Header("Content-Encoding"), deflated ? "deflate" : "") << accepted;
        EXPECT_EQ(reply.Body == text, !deflated) << accepted;
        // Sent with the plain replies too: a cache has to know that another client could get a
        // different body from the same address.
        EXPECT_EQ(reply.Header("Vary"), "Accept-Encoding") << accepted;
    }
    const TReply plain = Get("/plain", "Accept-Encoding: deflate\r\n");
    // Joined, so that one comparison shows both to be missing. Without a wish for an encoding, the
    // reply does not depend on the client.
    EXPECT_EQ(plain.Header("Content-Encoding") + plain.Header("Vary"), "");
}

TEST_F(HttpReply, SaysOnlyWhatIsTrueOfTheConnection) {
    const auto serving =
        Serve([](TCvHTTPServerRequest&, TCvHTTPServerResponse& response) { response.SetResponseText("x"); });
    struct TCase {
        std::string_view Request;
        std::string_view Connection;
    };
    // HTTP/1.0 closes unless the Connection header asks otherwise, and a Keep-Alive header alone
    // does not ask. HTTP/1.1 stays open without saying so.
    const TCase cases[] = {
        {"GET / HTTP/1.0\r\n\r\n", "close"},
        {"GET / HTTP/1.0\r\nKeep-Alive: Keep-Alive\r\n\r\n", "close"},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "keep-alive"},
        {"GET / HTTP/1.1\r\nHost: h\r\n\r\n", ""},
        {"GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n", "close"},
    };
    for (const auto& [request, connection] : cases) {
        TRawConnection client(Port);
        client.Send(request);
        const TReply reply(client.ReadHttpReply());
        EXPECT_EQ(reply.Header("Connection"), connection) << request;
        EXPECT_EQ(reply.Header("Keep-Alive"), "") << request;
        // What the reply says of the connection is what happens to it.
        client.Send(RequestText("GET /"));
        // A second request on the same connection gets an empty status exactly when the first
        // reply announced the close.
        EXPECT_EQ(TReply(client.ReadHttpReply()).Status().empty(), connection == "close") << request;
    }
}

/// Tells what the response held when the server was done with it.
class TRecordingResponse : public TCvHTTPServerResponse {
public:
    using TCvHTTPServerResponse::TCvHTTPServerResponse;
    // Runs before the destructor of the base class, so the getters still have their data.
    ~TRecordingResponse() override {
        std::string headers;
        // The fields are status, content type, encoding, kind of response, size of the text and
        // the handler's own headers, divided by bars.
        for (const auto& [name, value] : GetUnknownHeaders())
            headers += Concat(name, ": ", value, "; ");
        *Record.Lock() =
            Concat(std::to_string(StatusCode), " ", StatusDescription, "|", ContentType, "|", ContentEncoding, "|",
                   std::to_string(GetResponseType()), "|", std::to_string(GetResponseText().size()), "|", headers);
    }

    // Static because the server creates the responses itself and the test never holds one. A
    // worker writes it while the test reads it, hence the lock.
    static inline TCvThreadSafeObject<std::string> Record;
};

TEST_F(HttpReply, LeavesTheResponseAsTheHandlerSetIt) {
    const TTempDir folder;
    const std::string file = folder.Write("digits", "0123456789");
    // From now on the server creates its responses as this class.
    Server.FResponseClass = CvResponseClass<TRecordingResponse>;
    const auto serving = Serve([&](TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        response.AddUnknownHeader("X-Own", "1");
        if (request.UrlData.Document == "file") {
            response.PartialContent = true;
            response.SetResponseFileName(file);
        } else {
            response.ContentEncoding = "deflate";
            response.SetResponseText(std::string(1000, 'z'));
        }
    });
    struct TCase {
        std::string_view Target;
        std::string_view Headers;
        std::string_view Status;
    };
    const TCase cases[] = {
        {"/file", "Range: bytes=2-4\r\n", "206 Partial Content"},
        {"/file", "Range: bytes=20-\r\n", "416 Requested Range Not Satisfiable"},
        {"/text", "Accept-Encoding: deflate\r\n", "200 OK"},
        {"/text", "Accept-Encoding: gzip\r\n", "200 OK"},
        {"/text", "Connection: close\r\n", "200 OK"},
    };
    // The record has nothing of what was decided for the one reply: 200 stays where 206 or 416 was
    // sent, and the text keeps its 1000 characters and the wish for deflate whether or not it was
    // compressed.
    for (const auto& [target, headers, status] : cases) {
        const std::string record =
            target == "/file" ? "200 OK|text/html||3|0|X-Own: 1; " : "200 OK|text/html|deflate|0|1000|X-Own: 1; ";
        EXPECT_EQ(Get(target, headers).Status(), status) << headers;
        // The client can have its reply before the worker has destroyed the response, so the
        // record is awaited.
        EXPECT_TRUE(Eventually([&] { return *TRecordingResponse::Record.Lock() == record; }))
            << headers << *TRecordingResponse::Record.Lock();
        *TRecordingResponse::Record.Lock() = "";
    }
}

class HttpFileReply : public TServerFixture {
protected:
    // Serves the file that the path names, and lets the query choose a variation: a page kept
    // after expansion, a status set by the handler, or a body from memory. The result must be
    // held, as the server is active only as long as it is.
    [[nodiscard]] auto ServeFolder() {
        return Serve([this](TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
            response.ContentType = "text/shtml";
            response.PartialContent = true;
            // The leading slash is cut off, so "/site/part" becomes "site/part" below the folder,
            // and "/" becomes the folder itself.
            response.SetResponseFileName(Folder.Path(request.UrlData.FilePath.substr(1)));
            const std::string& option = request.UrlData.QueryString;
            if (option == "cache") {
                // With this header the expanded page is written back over its source, as the last
                // test shows.
                response.AddUnknownHeader("Quarn-Cached", "True");
            } else if (option == "gone") {
                response.StatusCode = 410;
                response.StatusDescription = "Gone";
            } else if (option == "stream") {
                response.SetResponseType(rtStream);
                // The file named above need not exist in this case. It still tells in which folder
                // to look for the include.
                response.SetResponseStream(std::make_shared<TMemoryStream>(R"([<!--#include file="part" -->])"));
            }
        });
    }

    TTempDir Folder;
};

TEST_F(HttpFileReply, ServesByteRanges) {
    Folder.Write("digits", "0123456789");
    const auto serving = ServeFolder();
    // The file has ten bytes, at 0 to 9. An end beyond it is cut to 9, even one too large for 64
    // bits, and a suffix longer than the file means all of it. A range that begins at 10, or a
    // suffix of none, gives 416. Reversed, multiple and malformed ranges and other units are
    // ignored, and the whole file goes out with 200.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"bytes=2-4", "206|bytes 2-4/10|234"},
        {"bytes=5-5", "206|bytes 5-5/10|5"},
        {"bytes=7-", "206|bytes 7-9/10|789"},
        {"bytes=-3", "206|bytes 7-9/10|789"},
        {"bytes=-30", "206|bytes 0-9/10|0123456789"},
        {"bytes=8-99999999999999999999999", "206|bytes 8-9/10|89"},
        {"bytes=10-", "416|bytes */10|"},
        {"bytes=-0", "416|bytes */10|"},
        {"bytes=4-2", "200||0123456789"},
        {"bytes=0-1,4-5", "200||0123456789"},
        {"bytes=a-b", "200||0123456789"},
        {"bytes=-", "200||0123456789"},
        {"lines=1-2", "200||0123456789"}};
    for (const auto& [range, expected] : cases) {
        const TReply reply = Get("/digits", Concat("Range: ", range, "\r\n"));
        EXPECT_EQ(Concat(reply.Status().substr(0, 3), "|", reply.Header("Content-Range"), "|", reply.Body), expected)
            << range;
        // Sent in all cases, also with the refusals and the whole file.
        EXPECT_EQ(reply.Header("Accept-Ranges"), "bytes");
    }
    EXPECT_EQ(Curl({"--range", "3-6", Url("/digits")}), "3456");
}

TEST_F(HttpFileReply, AFileThatCannotBeReadIsAnError) {
    const auto serving = ServeFolder();
    EXPECT_EQ(Get("/missing").Status(), "404 Not Found");
    // This path names the folder itself. Which error it gives is left open, as long as it is one.
    EXPECT_THAT(Get("/").Status(), testing::MatchesRegex("[45].*"));
    // A status that the handler has set stands, even though the file is missing. The next line
    // asks the same of a name with the ending of a page.
    EXPECT_EQ(Get("/missing?gone").Status(), "410 Gone");
    EXPECT_EQ(Get("/missing.htm?gone").Status(), "410 Gone");
}

TEST_F(HttpFileReply, ExpandsIncludes) {
    // The two comments in this file serve as marks for start and end below.
    Folder.Write("part", "1<!-- A -->2<!-- B -->3");
    const auto serving = ServeFolder();
    // Both marks belong to the part that they limit, and they may be written with or without the
    // comment signs. A missing start yields nothing. Other directives vanish, ordinary comments
    // stay, and a directive that is never closed goes out as it is. The first page has a < right
    // before the directive, which must not hide it.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(ä<<!--#include file="part" -->ö)", "ä<1<!-- A -->2<!-- B -->3ö"},
        {R"(<!--#include FILE="part" start="A" end="B"-->)", "<!-- A -->2<!-- B -->"},
        {R"(<!--#include file="part" start="<!-- B -->" end="A" -->)", "<!-- B -->3"},
        {R"(<!--#include file="part" end="A" -->)", "1<!-- A -->"},
        {R"(a<!--#include file="part" start="C" -->b)", "ab"},
        {R"(a<!--#echo var="x" -->b<!--#printenv-->c<!-- d -->)", "abc<!-- d -->"},
        {R"(a<!--#include file="part)", R"(a<!--#include file="part)"}};
    for (const auto& [page, expected] : cases) {
        const std::string file = Folder.Write("page.shtml", page);
        const TReply reply = Get("/page.shtml");
        EXPECT_EQ(reply.Body, expected);
        EXPECT_EQ(reply.Header("Content-Type"), "text/html");
        // Without the header for caching, the expansion leaves the source alone.
        EXPECT_EQ(ReadFile(file), page);
    }
    EXPECT_EQ(Get("/in-memory.htm?stream").Body, "[1<!-- A -->2<!-- B -->3]");
}

TEST_F(HttpFileReply, IncludesNothingFromOutsideThePagesFolder) {
    Folder.Write("secret", "s");
    Folder.Write("site/part", "p");
    Folder.Write("site/sub/part", "q");
    const auto serving = ServeFolder();
    // What counts is where the path ends up: "./sub/../part" goes up and stays inside, while
    // "sub/../../secret" ends one level above the page. Absolute paths and backslashes lead
    // nowhere.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"sub/part", "q"},        {"./sub/../part", "p"}, {"sub//./part", "q"}, {"../secret", ""},
        {"sub/../../secret", ""}, {"/etc/hostname", ""},  {"..\\secret", ""},   {"missing", ""},
    };
    for (const auto& [include, expected] : cases) {
        Folder.Write("site/page.shtml", Concat(R"(<!--#include file=")", include, R"(" -->)"));
        const TReply reply = Get("/site/page.shtml");
        EXPECT_EQ(reply.Status(), expected.empty() ? "500 Internal Server Error" : "200 OK") << include;
        if (!expected.empty())
            EXPECT_EQ(reply.Body, expected) << include;
        else
            EXPECT_THAT(reply.Body, AllOf(HasSubstr("EFOpenError: Cannot open the include"),
                                          HasSubstr("There is no such file or object."), Not(HasSubstr(Folder.Path()))))
                << include;
    }
}

TEST_F(HttpFileReply, AnIncludeThatFailsThroughALinkNamesNoPathOfTheServers) {
    Folder.Write("site/part", "p");
    // One link leads to nothing and the next to itself, so opening either fails only after the
    // name was found. The folder can be found too but is no file.
    std::filesystem::create_symlink(Folder.Path("nowhere"), Folder.Path("site/dangling"));
    std::filesystem::create_symlink(Folder.Path("site/loop"), Folder.Path("site/loop"));
    std::filesystem::create_directory(Folder.Path("site/folder"));
    // A second way to the same pages, so that the path asked for differs from the real one.
    std::filesystem::create_directory_symlink(Folder.Path("site"), Folder.Path("linked"));
    const auto serving = ServeFolder();
    for (const std::string_view include : {"dangling", "loop", "folder", "../site/dangling"}) {
        Folder.Write("site/page.shtml", Concat(R"(<!--#include file=")", include, R"(" -->)"));
        for (const char* page : {"/site/page.shtml", "/linked/page.shtml"}) {
            const TReply reply = Get(page);
            // The message repeats the include as the page wrote it, and nothing of the path it was
            // resolved to.
            EXPECT_THAT(reply.Body, AllOf(HasSubstr(include), Not(HasSubstr(Folder.Path())))) << include << page;
        }
    }
}

TEST_F(HttpFileReply, CachesAnExpandedPageOnlyWhenItIsWhole) {
    const std::string source = R"(a<!--#include file="part" -->c)";
    const std::string page = Folder.Write("page.htm", source);
    const auto serving = ServeFolder();

    // The part does not exist yet, so the expansion fails. The source must not be replaced by a
    // half-finished page.
    const TReply failed = Get("/page.htm?cache");
    EXPECT_EQ(failed.Status(), "500 Internal Server Error");
    EXPECT_THAT(failed.Body, HasSubstr("EFOpenError: "));
    EXPECT_EQ(ReadFile(page), source);

    // Whoever is reading the page meanwhile keeps all of the old one.
    TFileStream reader(page, fmOpenRead);
    // From here on the page can be completed, and the next request both sends it and stores it.
    Folder.Write("part", "b");
    EXPECT_EQ(Get("/page.htm?cache").Body, "abc");
    EXPECT_EQ(ReadFile(page), "abc");
    // Opened before the change, the reader still gets the old text to its end. Writing into the
    // same file would have changed it under the reader, so the page has to be replaced as a whole.
    EXPECT_EQ(reader.ReadAll(), source);
}

}  // namespace
}  // namespace corvane::test
