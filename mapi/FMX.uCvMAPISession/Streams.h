#pragma once

#include "platform/mapi/StreamAdapter.h"

namespace corvane {

/// An ordinary stream that is also an IStream. References do not govern its life: its owner keeps it for as long as
/// anyone holds one of those two interfaces.
template <class Stream>
class TCvMAPIStreamOf : public Stream, public virtual ICvMAPIStream, public virtual IStream {
public:
    using Stream::Stream;
    ~TCvMAPIStreamOf() override { FStreamAdapter->Detach(); }

    using Stream::Read;
    using Stream::Seek;
    using Stream::SetSize;
    using Stream::Write;

    HRESULT QueryInterface(const TGUID& iid, TComPtr<IUnknown>& object) override {
        if (iid == ICvMAPIStream::IID || iid == IStream::IID)
            return SafeAssign(object, this);
        return FStreamAdapter->QueryInterface(iid, object);
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }

    HRESULT Read(std::span<std::byte> buffer, size_t& read) override { return FStreamAdapter->Read(buffer, read); }
    HRESULT Write(std::span<const std::byte> bytes, size_t& written) override {
        return FStreamAdapter->Write(bytes, written);
    }
    HRESULT Seek(std::int64_t offset, TSeekOrigin origin, std::int64_t& position) override {
        return FStreamAdapter->Seek(offset, origin, position);
    }
    HRESULT SetSize(TStreamSize size) override { return FStreamAdapter->SetSize(size); }
    HRESULT CopyTo(IStream& destination, std::uint64_t count, std::uint64_t& read, std::uint64_t& written) override {
        const TComPtr<IStream> held(&destination);
        return FStreamAdapter->CopyTo(*held, count, read, written);
    }
    HRESULT Commit(std::uint32_t flags) override { return FStreamAdapter->Commit(flags); }
    HRESULT Revert() override { return FStreamAdapter->Revert(); }
    HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t lockType) override {
        return FStreamAdapter->LockRegion(offset, count, lockType);
    }
    HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t lockType) override {
        return FStreamAdapter->UnlockRegion(offset, count, lockType);
    }
    HRESULT Stat(TStatStg& status) override { return FStreamAdapter->Stat(status); }
    HRESULT Clone(TComPtr<IStream>& copy) override {
        copy = nullptr;
        return FStreamAdapter->Clone(copy);
    }

private:
    TComPtr<TCvMAPIStreamAdapter> FStreamAdapter = MakeCom<TCvMAPIStreamAdapter>(static_cast<TStream&>(*this));
};

class TCvMAPIMemoryStream : public TCvMAPIStreamOf<TMemoryStream> {};

/// Takes a file name, a mode and, for a new file, its permissions, as TFileStream does.
class TCvMAPIFileStream : public TCvMAPIStreamOf<TFileStream> {
public:
    using TCvMAPIStreamOf::TCvMAPIStreamOf;
};

}  // namespace corvane
