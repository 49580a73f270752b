// Fuzz target for the message parser the preview uses to show message files: CMimeBody::Load on
// arbitrary bytes, then the parsed entity written back out and parsed again. Also runs the
// decoders over the raw input.
#include "mime/MimeBody.h"
#include "mime/MimeCodeBase64.h"
#include "mime/MimeCodeQP.h"
#include "mime/MimeEncodedWord.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Decode(CMimeCodeBase& coder, const char* data, int size) {
    coder.SetInput(data, size, 0);
    std::vector<char> out(static_cast<size_t>(coder.GetOutputLength()) + 1);
    const int n = coder.GetOutput(out.data(), static_cast<int>(out.size()) - 1);
    if (n < 0 || n > coder.GetOutputLength())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    CMimeBody message;
    const std::int64_t consumed = message.Load(text, size);
    if (consumed > static_cast<std::int64_t>(size))
        std::abort();
    if (consumed > 0) {
        const int length = message.GetLength();
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        const std::uint64_t written = message.Store(buffer.data(), static_cast<size_t>(length));
        if (written != ~std::uint64_t(0) && written > static_cast<std::uint64_t>(length))
            std::abort();
        if (written != ~std::uint64_t(0)) {
            CMimeBody again;
            again.Load(buffer.data(), written);
        }
    }
    const int n = size > 0x100000 ? 0x100000 : static_cast<int>(size);
    CMimeEncodedWord words;
    Decode(words, text, n);
    CMimeCodeQP qp;
    Decode(qp, text, n);
    CMimeCodeBase64 base64;
    Decode(base64, text, n);
    return 0;
}
