#include <cstring>

#include "platform/mapi/internal/Remote.h"
#include "platform/rtl/Streams.h"
#include "tests/platform/mapi/MailFixture.h"

namespace corvane::test {
namespace {

TEST(Wire, AFilledBufferTravelsBackAsTheBytesReadOnly) {
    TMemoryStream text("seven b");
    const auto stream = MakeCom<TStreamAdapter>(text);
    const TWireContext context;
    const std::vector<OleVariant> args{size_t{4 * 1024 * 1024}, size_t{0}};
    const std::vector<OleVariant> results =
        wire::RunLocal<&IStream::Read>(static_cast<IStream&>(*stream), args, context);
    ASSERT_EQ(results.size(), 2U);
    EXPECT_EQ(results[0].Blob()->Bytes, "seven b");
    EXPECT_EQ(results[1].As<size_t>(), 7U);

    // Beyond what one call may carry, a read is refused on either side rather than cut.
    const std::vector<OleVariant> tooLarge{cMaxRemoteBufferSize + 1, size_t{0}};
    EXPECT_EQ(SafeCall([&] { wire::RunLocal<&IStream::Read>(static_cast<IStream&>(*stream), tooLarge, context); }),
              E_INVALIDARG);
}

/// Answers a read as a peer that lies about it would.
struct TLyingPeer final : TImplements<TAutoObject, IRemoteCall> {
    HRESULT CallSlot(int, std::span<const OleVariant> args, std::vector<OleVariant>& results) override {
        Asked = args[0].As<size_t>();
        results = {TBlob{Sent}, Claimed};
        return S_OK;
    }
    std::string Sent;
    size_t Claimed = 0;
    size_t Asked = 0;
};

TEST(Wire, AReadTakesNoMoreThanItAskedForAndWasSent) {
    const TWireContext context;
    const auto peer = MakeCom<TLyingPeer>();
    std::string buffer(4, '.');
    size_t read = 0;
    const auto call = [&] {
        wire::CallRemote<&IStream::Read>(*peer, SlotOf<IStream, &IStream::Read>(), context,
                                         std::as_writable_bytes(std::span(buffer)), read);
    };
    const struct {
        std::string Sent;
        size_t Claimed;
        HRESULT Result;
    } cases[] = {{"ab", 2, S_OK}, {"abcdef", 6, DISP_E_TYPEMISMATCH}, {"ab", 3, DISP_E_TYPEMISMATCH}};
    for (const auto& each : cases) {
        peer->Sent = each.Sent;
        peer->Claimed = each.Claimed;
        EXPECT_EQ(SafeCall(call), each.Result) << each.Sent << each.Claimed;
    }
    EXPECT_EQ(buffer, "ab..");
    EXPECT_EQ(peer->Asked, 4U);

    std::vector<std::byte> huge(cMaxRemoteBufferSize + 1);
    peer->Asked = 0;
    EXPECT_EQ(SafeCall([&] {
                  wire::CallRemote<&IStream::Read>(*peer, SlotOf<IStream, &IStream::Read>(), context, std::span(huge),
                                                   read);
              }),
              E_INVALIDARG);
    EXPECT_EQ(peer->Asked, 0U);
}

TEST(Wire, AnObjectTravelsWithTheIIDOfItsKind) {
    TMemoryStream text("x");
    const auto stream = MakeCom<TStreamAdapter>(text);
    const TWireContext context;
    TWireWriter writer(context);
    PutObject(writer, stream.Get(), IStream::IID);
    PutObject(writer, nullptr, IStream::IID);
    ASSERT_EQ(writer.Values.size(), 4U);
    EXPECT_EQ(writer.Values[0].Blob()->Bytes, std::string(IStream::IID.Bytes.begin(), IStream::IID.Bytes.end()));
    EXPECT_EQ(writer.Values[2].Blob()->Bytes, std::string(16, '\0'));

    // A kind that this build does not know is refused.
    std::vector<OleVariant> unknown{TBlob{std::string(16, '\x7F')}, writer.Values[1]};
    TWireReader reader(unknown, context);
    EXPECT_EQ(SafeCall([&] { TakeObject(reader, IStream::IID); }), DISP_E_TYPEMISMATCH);
}

}  // namespace
}  // namespace corvane::test
