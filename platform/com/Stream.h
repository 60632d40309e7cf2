#pragma once

#include <memory>
#include <span>

#include "platform/com/Unknown.h"
#include "platform/rtl/Streams.h"

namespace corvane {

/// A type of its own, so that one class can have both IStream's SetSize and TStream's.
enum class TStreamSize : std::int64_t {};

struct TStatStg {
    /// The file's name; empty for any other stream.
    std::string Name;
    std::int64_t Size = 0;
};

struct IStream : virtual IUnknown {
    static constexpr TGUID IID = StringToGUID("{0000000C-0000-0000-C000-000000000046}");

    virtual HRESULT Read(std::span<std::byte> buffer, size_t& read) = 0;
    virtual HRESULT Write(std::span<const std::byte> bytes, size_t& written) = 0;
    virtual HRESULT Seek(std::int64_t offset, TSeekOrigin origin, std::int64_t& position) = 0;
    virtual HRESULT SetSize(TStreamSize size) = 0;
    /// Copies from the position until `count` bytes are done or the stream ends.
    virtual HRESULT CopyTo(IStream& destination, std::uint64_t count, std::uint64_t& read, std::uint64_t& written) = 0;
    virtual HRESULT Commit(std::uint32_t flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t lockType) = 0;
    virtual HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t lockType) = 0;
    virtual HRESULT Stat(TStatStg& status) = 0;
    virtual HRESULT Clone(TComPtr<IStream>& copy) = 0;
};

/// IStream over a TStream that it does not own. Writes go straight through, so there is nothing to commit; reverting,
/// locking and cloning fail.
class TStreamAdapter : public TImplements<TInterfacedObject, IStream> {
public:
    explicit TStreamAdapter(TStream& stream) : FStream(&stream) {}

    /// For a stream that ends while others may still hold the adapter: they get STG_E_REVERTED from now on.
    void Detach() { FStream = nullptr; }

    HRESULT Read(std::span<std::byte> buffer, size_t& read) override;
    HRESULT Write(std::span<const std::byte> bytes, size_t& written) override;
    HRESULT Seek(std::int64_t offset, TSeekOrigin origin, std::int64_t& position) override;
    HRESULT SetSize(TStreamSize size) override;
    HRESULT CopyTo(IStream& destination, std::uint64_t count, std::uint64_t& read, std::uint64_t& written) override;
    HRESULT Commit(std::uint32_t flags) override;
    HRESULT Revert() override { return STG_E_INVALIDFUNCTION; }
    HRESULT LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(TStatStg& status) override;
    HRESULT Clone(TComPtr<IStream>&) override { return E_NOTIMPL; }

private:
    TStream& Stream() const;

    TStream* FStream;
};

}  // namespace corvane
