#pragma once

#include "platform/rtl/Streams.h"

namespace corvane {

class EZlibError : public Exception {
public:
    using Exception::Exception;
};

/// Both read the source from its position to its end. The format is that of RFC 1950.
void ZlCompressStream(TStream& source, TStream& destination);
/// Also takes a bare deflate stream, as some servers send it. Raises EZlibError for damaged or incomplete data.
void ZlDecompressStream(TStream& source, TStream& destination);

}  // namespace corvane
