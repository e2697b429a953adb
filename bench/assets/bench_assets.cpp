// Serves every file of the embedded front once per round and, in the same run, decodes the
// same stored streams with one-shot BrotliDecoderDecompress into buffers of the known size.
// Prints the totals and the ratio of the median round times (goal: at most 1.05).
//
//   talvo_bench_assets [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <brotli/decode.h>

#include "host/asset_serving.hpp"
#include "talvo_front_assets.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Stream {
  std::string_view key;
  std::span<const std::uint8_t> stored;
  std::size_t decoded_size;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 301;
  const host::EmbeddedAssetSet set(talvo_front_assets_data());

  std::vector<Stream> streams;
  std::size_t compressed = 0, decompressed = 0;
  for (const host::AssetFile& file : set.all_files()) {
    const auto stored = *set.stored_value(file.key);
    streams.push_back({file.key, stored, file.bytes.size()});
    compressed += stored.size();
    decompressed += file.bytes.size();
  }

  volatile std::size_t sink = 0;
  auto serve_all = [&] {
    const auto start = Clock::now();
    for (const Stream& s : streams) {
      const host::AssetResponse r = host::serve_asset(set, s.key, "app://talvo.localhost");
      sink = sink + r.body.size();
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  };
  auto one_shot_all = [&] {
    const auto start = Clock::now();
    for (const Stream& s : streams) {
      std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[s.decoded_size]);
      std::size_t size = s.decoded_size;
      if (BrotliDecoderDecompress(s.stored.size(), s.stored.data(), &size, out.get()) !=
          BROTLI_DECODER_RESULT_SUCCESS) {
        std::fprintf(stderr, "cannot decode %.*s\n", static_cast<int>(s.key.size()), s.key.data());
        std::exit(1);
      }
      sink = sink + size;
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  };

  serve_all();
  one_shot_all();
  std::vector<double> serve_us, one_shot_us;
  for (int i = 0; i < rounds; ++i) {
    // Alternate the order so neither side always runs with the warmer cache.
    if (i % 2 == 0) {
      serve_us.push_back(serve_all());
      one_shot_us.push_back(one_shot_all());
    } else {
      one_shot_us.push_back(one_shot_all());
      serve_us.push_back(serve_all());
    }
  }

  std::size_t distinct = set.data().blob.size();
  const double serve = median(serve_us), one_shot = median(one_shot_us);
  std::printf("files: %zu\n", streams.size());
  std::printf("compressed bytes (sum over keys): %zu (stored once: %zu)\n", compressed, distinct);
  std::printf("decompressed bytes: %zu\n", decompressed);
  std::printf("rounds: %d\n", rounds);
  std::printf("serve every file, median round: %.1f us\n", serve);
  std::printf("one-shot BrotliDecoderDecompress, median round: %.1f us\n", one_shot);
  std::printf("ratio serve / one-shot: %.3f (goal <= 1.05)\n", serve / one_shot);
  return 0;
}
