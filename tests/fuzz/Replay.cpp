// The driver of a fuzz program built without libFuzzer: runs every file given (directories are
// walked), then a number of inputs made from them by random mutation with a fixed seed, so a
// run is repeatable. Usage: fuzz_<deliverable> [-runs=N] PATH...  (N defaults to 500).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;

Input readFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Input(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Characters that matter to the readers and decoders: brackets, separators, quotes, signs,
// digits, the letters of numbers and constructor names, and bytes around the UTF-8 limits.
constexpr std::string_view interesting =
    "()[]{},;:=\"'\\-+%.eE0123456789 \t\nJustNothingLeftRightThisThatThesefromList"
    "InfinityNaNTrueFalseSMGenUnpackedUUIDx#_abcdef\x7f\x80\xbf\xc0\xc2\xe0\xed\xef\xf0\xf4\xff";

// Applies a few random edits to x; its first byte (the target's index) usually stays.
void mutate(Input& x, const std::vector<Input>& corpus, std::mt19937_64& rng) {
  auto below = [&](std::size_t n) { return n == 0 ? 0 : std::size_t(rng() % n); };
  const int edits = 1 + int(below(8));
  for (int e = 0; e < edits; ++e) {
    const std::size_t from = x.size() > 1 ? 1 : x.size();
    const std::size_t pos = from + below(x.size() - from + 1);
    switch (below(7)) {
      case 0:  // flip a bit
        if (pos < x.size()) x[pos] ^= std::uint8_t(1u << below(8));
        break;
      case 1:  // a random byte in place
        if (pos < x.size()) x[pos] = std::uint8_t(rng());
        break;
      case 2:  // insert a character that matters
        x.insert(x.begin() + std::ptrdiff_t(pos),
                 std::uint8_t(interesting[below(interesting.size())]));
        break;
      case 3: {  // delete a run
        const std::size_t n = std::min(x.size() - std::min(pos, x.size()), 1 + below(8));
        x.erase(x.begin() + std::ptrdiff_t(pos), x.begin() + std::ptrdiff_t(pos + n));
        break;
      }
      case 4: {  // repeat a run
        if (pos >= x.size()) break;
        const std::size_t n = std::min(x.size() - pos, 1 + below(16));
        const Input run(x.begin() + std::ptrdiff_t(pos), x.begin() + std::ptrdiff_t(pos + n));
        for (std::size_t k = 1 + below(4); k > 0; --k)
          x.insert(x.begin() + std::ptrdiff_t(pos), run.begin(), run.end());
        break;
      }
      case 5: {  // splice in a piece of another input
        const Input& other = corpus[below(corpus.size())];
        if (other.size() <= 1) break;
        const std::size_t a = 1 + below(other.size() - 1);
        const std::size_t n = std::min(other.size() - a, 1 + below(32));
        x.insert(x.begin() + std::ptrdiff_t(pos), other.begin() + std::ptrdiff_t(a),
                 other.begin() + std::ptrdiff_t(a + n));
        break;
      }
      default:  // truncate
        x.resize(pos);
        break;
    }
  }
  if (below(10) == 0 && !x.empty()) x[0] = std::uint8_t(rng());
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 500;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("-runs=")) {
      runs = std::strtol(argv[i] + 6, nullptr, 10);
    } else if (std::filesystem::is_directory(arg)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(arg))
        if (e.is_regular_file()) files.push_back(e.path());
    } else {
      files.emplace_back(arg);
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<Input> corpus;
  for (const auto& f : files) {
    std::fprintf(stderr, "running %s\n", f.c_str());
    corpus.push_back(readFile(f));
    LLVMFuzzerTestOneInput(corpus.back().data(), corpus.back().size());
  }
  if (corpus.empty()) corpus.emplace_back();
  std::mt19937_64 rng(0x9e3779b97f4a7c15u);
  for (long i = 0; i < runs; ++i) {
    Input x = corpus[rng() % corpus.size()];
    mutate(x, corpus, rng);
    LLVMFuzzerTestOneInput(x.data(), x.size());
  }
  std::fprintf(stderr, "%zu files and %ld mutated inputs ran without a failure\n", files.size(),
               runs);
  return 0;
}
