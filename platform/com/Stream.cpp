/*
 * Offers a TStream through IStream, turning its exceptions into result codes. Each operation that
 * needs the stream reaches it through Stream(), which raises after Detach; that failure keeps its
 * own code, while other exceptions get the one named in the call.
 */
#include "platform/com/Stream.h"

#include <algorithm>

namespace corvane {

TStream& TStreamAdapter::Stream() const {
    if (!FStream)
        throw EOleException("The stream no longer exists!", STG_E_REVERTED);
    return *FStream;
}

HRESULT TStreamAdapter::Read(std::span<std::byte> buffer, size_t& read) {
    read = 0;
    return SafeCall([&] { read = Stream().Read(buffer); }, STG_E_READFAULT);
}

HRESULT TStreamAdapter::Write(std::span<const std::byte> bytes, size_t& written) {
    const HRESULT result = SafeCall([&] { Stream().Write(bytes); }, STG_E_WRITEFAULT);
    // The count is all or nothing: a failed write reports 0 even if some bytes got through.
    written = Failed(result) ? 0 : bytes.size();
    return result;
}

HRESULT TStreamAdapter::Seek(std::int64_t offset, TSeekOrigin origin, std::int64_t& position) {
    return SafeCall([&] { position = Stream().Seek(offset, origin); }, STG_E_SEEKERROR);
}

HRESULT TStreamAdapter::SetSize(TStreamSize size) {
    return SafeCall([&] { Stream().SetSize(static_cast<std::int64_t>(size)); }, STG_E_WRITEFAULT);
}

HRESULT TStreamAdapter::CopyTo(IStream& destination, std::uint64_t count, std::uint64_t& read, std::uint64_t& written) {
    read = written = 0;
    const auto copy = [&] {
        std::byte block[16 * 1024];
        // With a count of 40000 the reads ask for 16384, 16384 and 7232 bytes, then for 0, which
        // ends the loop. A stream that ends early does so too.
        while (const size_t size = Stream().Read({block, std::min(sizeof block, count - read)})) {
            read += size;
            size_t taken = 0;
            OleCheck(destination.Write({block, size}, taken));
            // Added before the check, so that after a short write the caller still learns how much
            // arrived.
            written += taken;
            if (taken < size)
                throw EOleException("The destination stream is full!", STG_E_WRITEFAULT);
        }
    };
    return SafeCall(copy, STG_E_READFAULT);
}

HRESULT TStreamAdapter::Commit(std::uint32_t) {
    // Only checks that the stream is still attached.
    return SafeCall([&] { Stream(); });
}

HRESULT TStreamAdapter::Stat(TStatStg& status) {
    return SafeCall([&] {
        const auto* file = dynamic_cast<TFileStream*>(&Stream());
        status = {file ? file->GetFileName() : "", Stream().GetSize()};
    });
}

}  // namespace corvane
