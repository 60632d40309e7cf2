#include "platform/httpapi/internal/Output.h"

#include <fcntl.h>

#include <algorithm>
#include <array>

namespace corvane::httpapi {
namespace {

constexpr size_t cBytesPerTurn = 1 << 20;
constexpr size_t cPiecesPerWrite = 128;
constexpr size_t cPiecesWhileIdle = 4;
constexpr std::uint64_t cSmallCopy = 4 << 10;

}  // namespace

void TOutput::Add(std::string_view bytes) {
    if (!bytes.empty())
        FPieces.push_back({.Bytes = bytes});
}

void TOutput::Add(const THTTP_FILE_CHUNK& range) {
    if (range.Length > 0)
        FPieces.push_back({.Range = range});
}

void TOutput::Clear() {
    FPieces.clear();
    if (FPieces.capacity() > cPiecesWhileIdle)
        FPieces.shrink_to_fit();
    FNext = 0;
    if (FCopied > 0)
        FBacklog -= std::exchange(FCopied, 0);
}

TTransfer TOutput::WriteTo(TTransport& transport) {
    TTransfer total;
    while (!IsEmpty() && total.Flow == TFlow::Moving && total.Bytes < cBytesPerTurn) {
        const TTransfer step = WriteFront(transport);
        total = {step.Flow, total.Bytes + step.Bytes};
        Consume(step.Bytes);
    }
    if (IsEmpty())
        Clear();
    return total;
}

TTransfer TOutput::WriteFront(TTransport& transport) {
    if (const TPiece& front = FPieces[FNext]; front.Bytes.empty())
        return transport.WriteFile(front.Range.FileHandle, front.Range.StartingOffset, front.Range.Length);
    std::array<iovec, cPiecesPerWrite> gathered;
    size_t count = 0;
    for (const TPiece& piece : std::span(FPieces).subspan(FNext)) {
        if (piece.Bytes.empty() || count == gathered.size())
            return transport.Write({gathered.data(), count}, piece.Bytes.empty());
        gathered[count++] = {const_cast<char*>(piece.Bytes.data()), piece.Bytes.size()};
    }
    return transport.Write({gathered.data(), count}, false);
}

void TOutput::Consume(size_t count) {
    while (count > 0) {
        TPiece& piece = FPieces[FNext];
        if (piece.Bytes.empty()) {
            piece.Range.StartingOffset += count;
            piece.Range.Length -= count;
            FNext += piece.Range.Length == 0;
            return;
        }
        const size_t taken = std::min(count, piece.Bytes.size());
        piece.Bytes.remove_prefix(taken);
        FNext += piece.Bytes.empty();
        count -= taken;
    }
}

bool TOutput::Keep(std::uint64_t backlogLimit) {
    const std::span pending = std::span(FPieces).subspan(FNext);
    std::uint64_t borrowed = 0;
    for (const TPiece& piece : pending)
        borrowed += piece.Copy.empty() ? piece.Bytes.size() : 0;
    if (!KeepFiles())
        return false;
    const std::uint64_t backlog = FBacklog += borrowed;
    if (backlog > backlogLimit && FCopied + borrowed > cSmallCopy) {
        FBacklog -= borrowed;
        return false;
    }
    FCopied += borrowed;
    for (TPiece& piece : pending) {
        if (piece.Copy.empty()) {
            piece.Copy.assign(piece.Bytes.begin(), piece.Bytes.end());
            piece.Bytes = {piece.Copy.data(), piece.Copy.size()};
        }
    }
    return true;
}

bool TOutput::KeepFiles() {
    for (TPiece& piece : std::span(FPieces).subspan(FNext)) {
        if (!piece.Bytes.empty() || piece.Duplicate)
            continue;
        piece.Duplicate = TFileDescriptor(fcntl(piece.Range.FileHandle, F_DUPFD_CLOEXEC, 0));
        if (!piece.Duplicate)
            return false;
        piece.Range.FileHandle = piece.Duplicate.Get();
    }
    return true;
}

}  // namespace corvane::httpapi
