#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace corvane {

enum TCvDataBufType : std::uint8_t { btBinary, btAString, btUTF8 };

/// Text in the system code page, for the overloads that tell it from UTF-8 text.
struct TAnsiString {
    std::string Bytes;
};

/// The payload of a message or a command. A peer may send a type that TCvDataBufType does not name.
struct TCvDataBuffer {
    TCvDataBufType DataType = btBinary;
    std::string Bytes;

    friend bool operator==(const TCvDataBuffer&, const TCvDataBuffer&) = default;
};
using PCvDataBuffer = std::unique_ptr<TCvDataBuffer>;

/// That many zero bytes.
PCvDataBuffer CvGetDataBuffer(size_t size, TCvDataBufType dataType);
PCvDataBuffer CvGetDataBuffer(TAnsiString text);
PCvDataBuffer CvGetDataBuffer(std::string_view text);
PCvDataBuffer CvCloneDataBuffer(const TCvDataBuffer& buffer);
/// Keeps the bytes that still fit.
void CvReallocDataBuffer(PCvDataBuffer& buffer, size_t size);
void CvFreeDataBuffer(PCvDataBuffer& buffer);

}  // namespace corvane
