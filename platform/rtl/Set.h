#pragma once

#include <cstdint>
#include <initializer_list>

namespace corvane {

/// A set of the values of an enumeration whose ordinals lie in 0..63.
template <class Enum>
class TCvSet {
public:
    constexpr TCvSet() = default;
    constexpr TCvSet(std::initializer_list<Enum> values) {
        for (const Enum value : values)
            Include(value);
    }

    static constexpr TCvSet FromMask(std::uint64_t mask) {
        TCvSet set;
        set.FMask = mask;
        return set;
    }
    /// Bit n is set when the value with ordinal n is in the set.
    constexpr std::uint64_t Mask() const { return FMask; }

    constexpr bool IsEmpty() const { return FMask == 0; }
    constexpr bool Contains(Enum value) const { return (FMask & Bit(value)) != 0; }
    constexpr bool Intersects(TCvSet other) const { return (FMask & other.FMask) != 0; }
    constexpr void Include(Enum value) { FMask |= Bit(value); }
    constexpr void Exclude(Enum value) { FMask &= ~Bit(value); }

    friend constexpr TCvSet operator+(TCvSet a, TCvSet b) { return FromMask(a.FMask | b.FMask); }
    friend constexpr TCvSet operator-(TCvSet a, TCvSet b) { return FromMask(a.FMask & ~b.FMask); }
    friend constexpr bool operator==(TCvSet, TCvSet) = default;

private:
    static constexpr std::uint64_t Bit(Enum value) { return std::uint64_t{1} << static_cast<unsigned>(value); }

    std::uint64_t FMask = 0;
};

}  // namespace corvane
