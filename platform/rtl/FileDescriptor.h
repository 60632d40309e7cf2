#pragma once

#include <utility>

namespace corvane {

/// Owns a descriptor of the operating system, and closes it.
class TFileDescriptor {
public:
    TFileDescriptor() = default;
    /// A negative value, as a failed call returns it, gives an empty object.
    explicit TFileDescriptor(int descriptor) : FDescriptor(descriptor) {}
    TFileDescriptor(TFileDescriptor&& other) noexcept : FDescriptor(other.Release()) {}
    TFileDescriptor& operator=(TFileDescriptor other) noexcept {
        std::swap(FDescriptor, other.FDescriptor);
        return *this;
    }
    ~TFileDescriptor() { Close(); }

    explicit operator bool() const { return FDescriptor >= 0; }
    int Get() const { return FDescriptor; }
    int Release() { return std::exchange(FDescriptor, -1); }
    /// Leaves `errno` as it is.
    void Close() noexcept;

private:
    int FDescriptor = -1;
};

}  // namespace corvane
