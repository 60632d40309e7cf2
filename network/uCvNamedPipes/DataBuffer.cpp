#include "network/uCvNamedPipes/DataBuffer.h"

namespace corvane {

PCvDataBuffer CvGetDataBuffer(size_t size, TCvDataBufType dataType) {
    return std::make_unique<TCvDataBuffer>(dataType, std::string(size, '\0'));
}

PCvDataBuffer CvGetDataBuffer(TAnsiString text) {
    return std::make_unique<TCvDataBuffer>(btAString, std::move(text.Bytes));
}

PCvDataBuffer CvGetDataBuffer(std::string_view text) {
    return std::make_unique<TCvDataBuffer>(btUTF8, std::string(text));
}

PCvDataBuffer CvCloneDataBuffer(const TCvDataBuffer& buffer) {
    return std::make_unique<TCvDataBuffer>(buffer);
}

void CvReallocDataBuffer(PCvDataBuffer& buffer, size_t size) {
    if (!buffer)
        buffer = std::make_unique<TCvDataBuffer>();
    buffer->Bytes.resize(size);
}

void CvFreeDataBuffer(PCvDataBuffer& buffer) {
    buffer.reset();
}

}  // namespace corvane
