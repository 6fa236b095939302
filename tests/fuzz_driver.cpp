// Runs a fuzz entry point without libFuzzer: a fixed number of seeded random
// inputs, some of them mutations of the previous one, so that every ordinary
// build exercises the decoder. Usage: <program> [iterations] [seed].
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 12345u;
  std::mt19937 rng(seed);
  std::vector<uint8_t> input;
  for (long i = 0; i < iterations; ++i) {
    const unsigned mode = rng() % 4;
    if (mode == 0 || input.empty()) {
      input.resize(rng() % 4096);
      for (auto& b : input) b = static_cast<uint8_t>(rng());
    } else if (mode == 1) {
      input[rng() % input.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
    } else if (mode == 2) {
      input.resize(rng() % (input.size() + 1));
    } else {
      const size_t extra = rng() % 64;
      for (size_t k = 0; k < extra; ++k) input.push_back(static_cast<uint8_t>(rng() % 8 == 0 ? 0 : rng()));
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%ld inputs ran clean\n", iterations);
  return 0;
}
