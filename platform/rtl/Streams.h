#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/rtl/FileDescriptor.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/SystemError.h"

namespace corvane {

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

/// A file could not be opened or created.
class EFOpenError : public EOSError {
public:
    using EOSError::EOSError;
};

class EFileNotFoundException : public Exception {
public:
    using Exception::Exception;
};

enum TSeekOrigin : std::uint8_t { soBeginning, soCurrent, soEnd };

/// Bytes with a position. A stream is used by one thread at a time.
class TStream : public TObject {
public:
    /// Returns the number of bytes read: 0 only at the end.
    virtual size_t Read(std::span<std::byte> buffer) = 0;
    /// Writes all of the bytes, or raises.
    virtual void Write(std::span<const std::byte> bytes) = 0;
    /// Returns the new position.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    virtual std::int64_t GetSize();
    /// Raises EStreamError unless overridden.
    virtual void SetSize(std::int64_t size);
    /// All of the bytes, when the stream keeps them in memory; null otherwise. Valid until the stream changes.
    virtual const std::string* InMemory() const { return nullptr; }

    std::int64_t GetPosition() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, soBeginning); }

    /// Fills the buffer, or raises EStreamError.
    void ReadBuffer(std::span<std::byte> buffer);
    /// The bytes from the position to the end.
    std::string ReadToEnd();
    /// The bytes from the start to the end.
    std::string ReadAll();
    void WriteString(std::string_view bytes) { Write(std::as_bytes(std::span(bytes))); }
    /// Copies the source from its position to its end, and returns the number of bytes.
    std::int64_t CopyFrom(TStream& source);

    static void Describe(TCvTypeBuilder<TStream, TObject>& type);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    /// Takes the bytes; the position is at their start.
    explicit TMemoryStream(std::string bytes) : FBytes(std::move(bytes)) {}

    size_t Read(std::span<std::byte> buffer) override;
    void Write(std::span<const std::byte> bytes) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t GetSize() override { return static_cast<std::int64_t>(FBytes.size()); }
    void SetSize(std::int64_t size) override;
    const std::string* InMemory() const override { return &FBytes; }

    /// The whole content, without a copy. Changing it leaves the position where it is.
    std::string& Bytes() { return FBytes; }
    const std::string& Bytes() const { return FBytes; }
    /// The content from the position on; valid until the stream changes.
    std::string_view Unread() const;
    void Clear() { SetSize(0); }

    static void Describe(TCvTypeBuilder<TMemoryStream, TStream>& type);

private:
    std::string FBytes;
    size_t FPosition = 0;
};

enum TFileMode : std::uint8_t { fmOpenRead, fmOpenReadWrite, fmCreate };

class TFileStream : public TStream {
public:
    /// Raises EFOpenError, also for anything but a regular file. `fmCreate` empties a file that exists, and gives a
    /// new one the permissions `rights`, less the process's umask.
    TFileStream(std::string fileName, TFileMode mode, std::uint32_t rights = 0666);

    size_t Read(std::span<std::byte> buffer) override;
    void Write(std::span<const std::byte> bytes) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t GetSize() override;
    void SetSize(std::int64_t size) override;

    const std::string& GetFileName() const { return FFileName; }
    /// The descriptor, which stays the stream's.
    int GetHandle() const { return FFile.Get(); }
    /// The size at the moment of opening, which `GetSize` would ask the system for again.
    std::int64_t GetSizeWhenOpened() const { return FSizeWhenOpened; }

    static void Describe(TCvTypeBuilder<TFileStream, TStream>& type);

private:
    std::string FFileName;
    TFileDescriptor FFile;
    std::int64_t FSizeWhenOpened = 0;
};

}  // namespace corvane
