#include "host/brotli_stream.hpp"

#include <algorithm>
#include <memory>

#include <brotli/decode.h>

namespace host {

namespace {

constexpr std::size_t kInputBlock = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

}  // namespace

std::optional<Bytes> brotli_decode_stream(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  Bytes out;
  // Most stored files are text that shrinks about four times; reserving for that
  // spares a few reallocations, and reserving does not touch the memory.
  out.reserve(std::max<std::size_t>(kInputBlock, stream.size() * 4));

  std::size_t consumed = 0;
  for (;;) {
    std::size_t available_in = std::min(kInputBlock, stream.size() - consumed);
    const std::uint8_t* next_in = stream.data() + consumed;
    std::size_t available_out = 0;
    // With no output buffer the decoder keeps its output; taking it straight from the
    // decoder's window copies each byte once, into `out`.
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                                     &available_out, nullptr, nullptr);
    consumed = static_cast<std::size_t>(next_in - stream.data());
    while (BrotliDecoderHasMoreOutput(decoder.get())) {
      std::size_t size = 0;
      const std::uint8_t* chunk = BrotliDecoderTakeOutput(decoder.get(), &size);
      out.insert(out.end(), chunk, chunk + size);
    }
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (consumed != stream.size()) return std::nullopt;  // bytes after the stream's end
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == stream.size()) return std::nullopt;  // truncated
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      default:
        return std::nullopt;
    }
  }
}

}  // namespace host
