// get() of the largest store entry, and the size of the store against the plain files.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include "assets/frontend_assets.h"

namespace {

using purrlin::assets::FrontendAssets;
using purrlin::assets::StoreEntry;

struct Largest {
  StoreEntry entry;
  size_t plain = 0;
};

Largest largest(const FrontendAssets& store) {
  Largest best;
  for (const auto& e : store.entries()) {
    const size_t plain = store.get(e.path)->size();
    if (plain > best.plain) best = {e, plain};
  }
  return best;
}

void BM_GetLargestEntry(benchmark::State& state) {
  const FrontendAssets store = FrontendAssets::embedded();
  const Largest big = largest(store);
  for (auto _ : state) {
    auto bytes = store.get(big.entry.path);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetLabel(std::string(big.entry.path));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * big.plain));
}
BENCHMARK(BM_GetLargestEntry);

void print_store_size() {
  const FrontendAssets store = FrontendAssets::embedded();
  size_t stored = 0, plain = 0;
  for (const auto& e : store.entries()) {
    stored += e.stream.size();
    plain += store.get(e.path)->size();
  }
  const Largest big = largest(store);
  std::printf("store: %zu entries, %zu bytes stored for %zu bytes of files (%.1f%%)\n",
              store.entries().size(), stored, plain, plain ? 100.0 * stored / plain : 0.0);
  std::printf("largest: %.*s, %zu bytes plain, %zu stored\n",
              static_cast<int>(big.entry.path.size()), big.entry.path.data(), big.plain,
              big.entry.stream.size());
}

}  // namespace

int main(int argc, char** argv) {
  print_store_size();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
