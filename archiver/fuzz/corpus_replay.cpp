// Replays the fuzzing corpus through the fuzz target without libFuzzer, so
// that every normal test run checks the inputs that once found faults.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: archiver_corpus_replay <corpus folder>\n");
    return 2;
  }
  std::size_t count = 0;
  for (const auto& item : std::filesystem::directory_iterator(argv[1])) {
    if (!item.is_regular_file()) continue;
    std::ifstream file(item.path(), std::ios::binary);
    std::vector<std::uint8_t> input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++count;
  }
  std::printf("replayed %zu corpus inputs\n", count);
  if (count == 0) {
    std::fprintf(stderr, "no corpus inputs in %s\n", argv[1]);
    return 1;
  }
  return 0;
}
