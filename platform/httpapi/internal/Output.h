#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/httpapi/HttpTypes.h"
#include "platform/httpapi/internal/Transport.h"

namespace corvane::httpapi {

/// What a connection has yet to send. It borrows the bytes and files that it is given until told to keep them.
class TOutput {
public:
    /// `backlog` counts the bytes that all connections have copied.
    explicit TOutput(std::atomic<std::uint64_t>& backlog) : FBacklog(backlog) {}
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;
    ~TOutput() { Clear(); }

    bool IsEmpty() const { return FNext == FPieces.size(); }
    void Add(std::string_view bytes);
    /// The range has an explicit length.
    void Add(const THTTP_FILE_CHUNK& range);
    void Clear();

    /// Writes until all is sent, the transport stops, or a turn's worth has gone.
    TTransfer WriteTo(TTransport& transport);

    /// Copies what is borrowed and duplicates the descriptors. False when descriptors have run out, or when a copy
    /// that is not small would take the backlog past its limit.
    bool Keep(std::uint64_t backlogLimit);

private:
    struct TPiece {
        /// Empty for a file.
        std::string_view Bytes;
        THTTP_FILE_CHUNK Range;
        std::vector<char> Copy;
        TFileDescriptor Duplicate;
    };

    TTransfer WriteFront(TTransport& transport);
    void Consume(size_t count);
    bool KeepFiles();

    std::atomic<std::uint64_t>& FBacklog;
    std::vector<TPiece> FPieces;
    size_t FNext = 0;
    std::uint64_t FCopied = 0;
};

}  // namespace corvane::httpapi
