/*
 * Exercises streams, file opening, free names, settings, INI text and zip archives, mostly against
 * real files. Each test that needs files makes its own TTempDir and builds in it the awkward
 * cases, such as a FIFO, a dangling link or a damaged archive. The settings test goes through
 * SettingsPath instead, and the INI tests work on text in memory. Refusals are checked as closely
 * as results, because callers rely on the exception type and sometimes on the message.
 */
#include "platform/rtl/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/IniFile.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Zip.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using namespace std::literals;
using testing::ElementsAre;
using testing::HasSubstr;

TEST(Streams, MemoryAndFilesBehaveAlike) {
    const TTempDir folder;
    TMemoryStream memory;
    TFileStream file(folder.Path("data"), fmCreate);
    // Both streams go through the same steps. After "abcdef" the position is 6, so seeking back by
    // 2 makes "XYZ" overwrite from 4 and gives the seven bytes "abcdXYZ". Seeking 2 past the end
    // moves to 9 without growing the stream, and only writing "!" there fills the gap with two
    // zero bytes.
    for (TStream* stream : std::initializer_list<TStream*>{&memory, &file}) {
        stream->WriteString("abcdef");
        stream->Seek(-2, soCurrent);
        stream->WriteString("XYZ");
        stream->Seek(2, soEnd);
        EXPECT_EQ(stream->ReadToEnd(), "");
        stream->WriteString("!");
        // The sv suffix keeps the zero bytes in the expected text, which a plain C string would
        // end at. The position is 10 here, so ReadAll has to start from the beginning, unlike
        // ReadToEnd.
        EXPECT_EQ(stream->ReadAll(), "abcdXYZ\0\0!"sv);

        stream->SetSize(3);
        EXPECT_EQ(stream->GetPosition(), 3);
        EXPECT_THROW(stream->SetPosition(-1), Exception);
        stream->SetPosition(1);
        std::byte buffer[3];
        // From position 1 of three bytes only two are left, and ReadBuffer throws rather than fill
        // part of the buffer.
        EXPECT_THROW(stream->ReadBuffer(buffer), EStreamError);
    }
}

TEST(Streams, OnlyRegularFilesOpen) {
    const TTempDir folder;
    // A plain open of a FIFO for reading blocks until a writer comes, so the refusal has to happen
    // without such a wait.
    ASSERT_EQ(mkfifo(folder.Path("fifo").c_str(), 0600), 0);
    // The last path is an existing file's name with a zero byte added. A C call would stop at that
    // byte and open the file "a".
    for (const std::string& path :
         {folder.Path(), folder.Path("fifo"), folder.Path("none"), folder.Write("a", "") + '\0'})
        EXPECT_THROW(ReadFile(path), EFOpenError) << path;
}

TEST(Files, ANameIsFreeOnlyWhenNothingHasIt) {
    const TTempDir folder;
    // A check that follows links would find nothing here, yet the link itself occupies the name.
    ASSERT_EQ(symlink("nowhere", folder.Path("dangling").c_str()), 0);
    folder.Write("dir/file", "");
    const struct {
        std::string Path;
        bool Free;
    } cases[] = {
        {folder.Path("none"), true}, {folder.Path("dir/file/below"), true}, {folder.Path("dir/file"), false},
        {folder.Path("dir"), false}, {folder.Path("dangling"), false},      {folder.Path("dir") + '\0', true},
    };
    for (const auto& [path, free] : cases)
        EXPECT_EQ(NameIsFree(path), free) << path;
}

TEST(Settings, AreReplacedWithTheirPermissionsKept) {
    EXPECT_EQ(ReadSettings("sub/a.ini"), std::nullopt);
    WriteSettings("sub/a.ini", "old");
    // The mode changes between the two writes, so the second one has something to preserve.
    chmod(SettingsPath("sub/a.ini").c_str(), 0640);
    WriteSettings("sub/a.ini", "new");
    EXPECT_EQ(ReadSettings("sub/a.ini"), "new");
    struct stat status {};
    stat(SettingsPath("sub/a.ini").c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(IniFile, ReadsWhatPeopleWrite) {
    const TIniFile ini("\xEF\xBB\xBFtop=1\r\n; note\n[ Main ]\n Key = a=b \nkey=second\nbare\nOn=Yes\n[main]\nLate=1");
    EXPECT_EQ(ini.ReadInteger("", "TOP", 0), 1);
    // The line splits at its first equals sign, and the first of two equal keys wins over
    // "second".
    EXPECT_EQ(ini.Find("main", "key"), "a=b");
    EXPECT_EQ(ini.Find("main", "bare"), "");
    // A second section of the same name is not merged into the first, so its key is not found.
    EXPECT_EQ(ini.Find("main", "late"), std::nullopt);
    EXPECT_TRUE(ini.ReadBool("main", "on", false));
    EXPECT_THROW(ini.ReadInteger("main", "key", 0), EConvertError);
    EXPECT_THAT(ErrorOf([] { TIniFile("a=1\n\n[open"); }), HasSubstr("line 3"));
}

TEST(IniFile, WritesOnlyWhatReadsBack) {
    TIniFile ini;
    ini.WriteString("[::1]:80", "a", "1");
    // Keys match without regard to case, so this replaces the value of "a" and keeps the first
    // spelling.
    ini.WriteString("[::1]:80", "A", "; 2");
    ini.WriteString("", "top", "");
    // Written as it is, the line break would make "[forged]" a section of its own when the text is
    // read again.
    EXPECT_THROW(ini.WriteString("s", "k", "v\n[forged]"), EInvalidArgument);
    EXPECT_THROW(ini.WriteString("s]\n[t", "k", "v"), EInvalidArgument);
    for (const char* key : {"", "a=b", "[a", "#a", " a"})
        EXPECT_THROW(ini.WriteString("s", key, "v"), EInvalidArgument) << key;
    // The key without a section comes first although it was written last, since after a section
    // header it would belong to that section.
    EXPECT_EQ(ini.GetText(), "top=\n\n[[::1]:80]\na=; 2\n");
    EXPECT_EQ(TIniFile(ini.GetText()).Find("[::1]:80", "a"), "; 2");
}

TEST(Zip, ReadsSoundArchivesAndRefusesDamagedOnes) {
    const TTempDir folder;
    const std::string large(100'000, 'x');
    folder.Write("d/large", large);
    folder.Write("small", "stored as it is");
    ASSERT_EQ(RunProcess({"env", "-C", folder.Path(), "zip", "-r", "a.zip", "d", "small"}).ExitCode, 0);

    const auto zip = TZipFile::OpenFile(folder.Path("a.zip"));
    ASSERT_THAT(zip->GetFileNames(), ElementsAre("d/", "d/large", "small"));
    EXPECT_EQ(zip->Read(1), large);

    std::string bytes = ReadFile(folder.Path("a.zip"));
    // The short entry is stored uncompressed, so its text can be found in the archive. Changing
    // one letter leaves the structure intact but no longer matches the entry's checksum, so
    // opening works and only reading this entry fails.
    bytes[bytes.find("stored as")] = 'S';
    const auto damaged = TZipFile::OpenMemory(bytes);
    EXPECT_THAT(ErrorOf([&] { damaged->Read(2); }), HasSubstr("EZipException: Cannot read the zip entry \"small\""));
    EXPECT_EQ(damaged->Read(1), large);

    // Cutting 30 bytes removes the record at the end of the archive, from which a reader finds its
    // directory.
    for (const std::string& bad : {""s, "plain text"s, bytes.substr(0, bytes.size() - 30)}) {
        EXPECT_THROW(TZipFile::OpenMemory(bad), EZipException);
        EXPECT_THROW(TZipFile::OpenFile(folder.Write("bad.zip", bad)), EZipException);
    }
    EXPECT_THROW(TZipFile::OpenFile(folder.Path("none.zip")), EZipException);
}

}  // namespace
}  // namespace corvane::test
