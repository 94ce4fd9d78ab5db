// Parts of a written workbook are checked whole before it replaces the old one: feeds arbitrary
// bytes in pieces of arbitrary sizes. However the bytes are cut into pieces, the answer is the same.
#include <cstdint>
#include <cstdlib>

#include "platform/core/XmlWhole.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::size_t piece = data[0] % 17 + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t count = size - 1;
    TXmlWholeCheck whole;
    whole.Add(bytes, count);
    TXmlWholeCheck pieces;
    for (std::size_t at = 0; at < count; at += piece) pieces.Add(bytes + at, count - at < piece ? count - at : piece);
    Check(whole.Whole() == pieces.Whole());
    return 0;
}
