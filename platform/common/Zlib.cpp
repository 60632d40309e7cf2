/*
 * Compresses and decompresses whole streams with zlib, holding one block of input and one of
 * output at a time. Both functions set up a TPump, initialise zlib on its state, guard that
 * state's release and let Run loop to the end of the data. The pump must exist first, because its
 * constructor reads the opening bytes from which decompression picks the format.
 */
#include "platform/common/Zlib.h"

#include <fmt/core.h>
#include <zlib.h>

#include "platform/rtl/ScopeGuard.h"

namespace corvane {
namespace {

constexpr size_t cBlockSize = 16 * 1024;

/// Feeds zlib from one stream, and drains it into another.
class TPump {
public:
    TPump(TStream& source, TStream& destination) : FSource(source), FDestination(destination) {
        // A stream may deliver a single byte per read, and HasZlibHeader needs two.
        while (FState.avail_in < 2 && !FAtEnd)
            Fill();
    }

    z_stream& State() { return FState; }
    bool IsAtEnd() const { return FAtEnd; }
    bool HasZlibHeader() const {
        const auto* head = FState.next_in;
        // For example, the bytes 0x78 0x9C pass: the low four bits are 8 for deflate, the high
        // four are 7 for a 32 KiB window, and 0x789C is 30876, or 31 times 996.
        return FState.avail_in >= 2 && (head[0] & 15) == Z_DEFLATED && head[0] >> 4 <= MAX_WBITS - 8 &&
               (head[0] << 8 | head[1]) % 31 == 0;
    }

    /// Calls `step` until it reports the end of the data.
    template <class Step>
    void Run(Step step) {
        for (int result = Z_OK; result != Z_STREAM_END;) {
            // At the end of the source the step still runs without input, as zlib may hold back
            // output. If it can do nothing more, it reports Z_BUF_ERROR, which Check raises.
            if (FState.avail_in == 0 && !FAtEnd)
                Fill();
            std::byte output[cBlockSize];
            FState.next_out = reinterpret_cast<Bytef*>(output);
            FState.avail_out = cBlockSize;
            result = step();
            Check(result);
            FDestination.Write({output, cBlockSize - FState.avail_out});
        }
    }

    void Check(int result) const {
        if (result == Z_BUF_ERROR)
            throw EZlibError(fmt::format("The compressed data ends too early, after {} bytes!", FState.total_in));
        if (result != Z_OK && result != Z_STREAM_END)
            throw EZlibError(fmt::format("The compressed data is damaged at offset {}: {}!", FState.total_in,
                                         FState.msg ? FState.msg : zError(result)));
    }

private:
    void Fill() {
        // Appends behind unread bytes, which must lie at the start of FInput. That holds because
        // Fill runs only before zlib has consumed anything or once it has consumed everything.
        const size_t count = FSource.Read(std::span(FInput).subspan(FState.avail_in));
        FState.next_in = reinterpret_cast<Bytef*>(FInput);
        FState.avail_in += static_cast<uInt>(count);
        FAtEnd = count == 0;
    }

    TStream& FSource;
    TStream& FDestination;
    // The zeroed allocator fields make zlib use its own defaults.
    z_stream FState{};
    bool FAtEnd = false;
    std::byte FInput[cBlockSize];
};

}  // namespace

void ZlCompressStream(TStream& source, TStream& destination) {
    TPump pump(source, destination);
    pump.Check(deflateInit(&pump.State(), Z_DEFAULT_COMPRESSION));
    const TScopeGuard release([&] { deflateEnd(&pump.State()); });
    // The flag is chosen anew at each step, after Run has refilled the input, so Z_FINISH comes
    // only once the source has reported its end.
    pump.Run([&] { return deflate(&pump.State(), pump.IsAtEnd() ? Z_FINISH : Z_NO_FLUSH); });
}

void ZlDecompressStream(TStream& source, TStream& destination) {
    TPump pump(source, destination);
    // Negative window bits tell zlib to expect bare deflate data, without header or checksum.
    pump.Check(inflateInit2(&pump.State(), pump.HasZlibHeader() ? MAX_WBITS : -MAX_WBITS));
    const TScopeGuard release([&] { inflateEnd(&pump.State()); });
    pump.Run([&] { return inflate(&pump.State(), Z_NO_FLUSH); });
}

}  // namespace corvane
