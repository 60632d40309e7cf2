/*
 * Runs the memory and file streams through both their own methods and the IStream interface
 * queried from them. Bytes written by either route join one sequence, and failures are checked as
 * result codes together with the output values they leave. Counting references does not extend a
 * stream's life, which the last test pins down.
 */
#include <filesystem>

#include "mapi/FMX.uCvMAPISession.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

TEST(MAPIStreams, BothFacesShareTheBytes) {
    const TTempDir folder;
    const std::string path = folder.Path("copy");
    TCvMAPIMemoryStream memory;
    TCvMAPIFileStream file(path, fmCreate, 0600);
    const auto source = Query<IStream>(memory), target = Query<IStream>(file);

    memory.WriteString("Hello, ");
    EXPECT_EQ(OleCall(source, &IStream::Write, AsBytes("world!")), 6U);
    EXPECT_EQ(memory.Bytes(), "Hello, world!");
    // The stream holds 7 + 6 = 13 bytes, so 6 before the end is position 7; copying 5 leaves 1 for
    // the 4-byte read.
    EXPECT_EQ(OleCall(source, &IStream::Seek, -6, soEnd), 7);
    std::uint64_t read = 0;
    EXPECT_EQ(OleCall(source, &IStream::CopyTo, *target, 5, read), 5U);
    std::byte rest[4];
    EXPECT_EQ(OleCall(source, &IStream::Read, std::span(rest)), 1U);

    OleCheck(target->SetSize(TStreamSize{4}));
    OleCheck(target->Commit(0));
    EXPECT_EQ(ReadFile(path), "worl");
    EXPECT_EQ(OleCall(target, &IStream::Stat).Name, path);
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms{0600});
}

TEST(MAPIStreams, FailuresComeBackAsResults) {
    const TTempDir folder;
    EXPECT_THROW(TCvMAPIFileStream(folder.Path("missing"), fmOpenRead), EFOpenError);
    TCvMAPIFileStream file(folder.Write("file", "text"), fmOpenRead);
    // Starts nonzero so that the reset to 0 on failure shows; copy below starts set for the same
    // reason.
    size_t written = 1;
    EXPECT_EQ(file.Write(AsBytes("more"), written), STG_E_WRITEFAULT);
    EXPECT_EQ(written, 0U);
    TComPtr<IStream> copy = &file;
    EXPECT_EQ(file.Clone(copy), E_NOTIMPL);
    EXPECT_FALSE(copy);
}

TEST(MAPIStreams, ReferencesKeepOnlyTheAdapterAlive) {
    auto stream = std::make_unique<TCvMAPIMemoryStream>();
    EXPECT_EQ(stream->AddRef(), 1U);
    EXPECT_EQ(stream->Release(), 1U);
    EXPECT_EQ(Query<IStream>(*stream).Get(), stream.get());
    EXPECT_TRUE(Supports<ICvMAPIStream>(*stream));
    EXPECT_FALSE(Supports<IDispatch>(*stream));

    // Going through IUnknown yields an adapter instead of the stream itself; it outlives the
    // stream and then answers STG_E_REVERTED.
    const auto adapter = Query<IStream>(*Query<IUnknown>(*stream));
    stream.reset();
    TStatStg status;
    EXPECT_EQ(adapter->Stat(status), STG_E_REVERTED);
}

}  // namespace
}  // namespace corvane::test
