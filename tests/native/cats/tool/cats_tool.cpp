// Test helper for the e2e scripts:
//   cats_tool schema               the schema document, pretty
//   cats_tool cats                 the cat list as get_cats answers it
//   cats_tool upsert PREFIX N      upserts PREFIX-0 .. PREFIX-(N-1), one call each
//   cats_tool check PREFIX N       exits 1 (naming them) when any of those cats is missing
//   cats_tool upsert-json          upserts the cat read from standard input, prints it stored
#include <cstdio>
#include <iostream>
#include <iterator>
#include <set>
#include <string>

#include "cat_text.h"
#include "cats/cat_schema.h"
#include "cats/cat_store.h"

using namespace purrlin;
using namespace purrlin::cats;

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "schema") {
    std::cout << json::write_pretty(get_cat_schema_document());
    return 0;
  }
  if (cmd == "cats") {
    std::cout << cat_list_json(load_all_cats());
    return 0;
  }
  if (cmd == "upsert-json") {
    std::string in{std::istreambuf_iterator<char>(std::cin), {}};
    auto cat = read_cat(in);
    if (!cat) {
      std::cerr << cat.error() << "\n";
      return 1;
    }
    auto stored = upsert_cat_skin(std::move(*cat));
    if (!stored) {
      std::cerr << stored.error() << "\n";
      return 1;
    }
    std::cout << compact_cat(*stored);
    return 0;
  }
  if ((cmd == "upsert" || cmd == "check") && argc == 4) {
    std::string prefix = argv[2];
    int n = std::stoi(argv[3]);
    if (cmd == "upsert") {
      for (int i = 0; i < n; ++i) {
        auto r = upsert_cat_skin(
            {.id = prefix + "-" + std::to_string(i), .name = prefix, .furColor = "#abc"});
        if (!r) {
          std::cerr << r.error() << "\n";
          return 1;
        }
      }
      return 0;
    }
    std::set<std::string> ids;
    for (const auto& c : load_all_cats()) ids.insert(c.id);
    int missing = 0;
    for (int i = 0; i < n; ++i) {
      auto id = prefix + "-" + std::to_string(i);
      if (!ids.contains(id)) {
        std::cerr << "missing " << id << "\n";
        ++missing;
      }
    }
    return missing == 0 ? 0 : 1;
  }
  std::cerr << "usage: cats_tool schema | cats | upsert PREFIX N | check PREFIX N | upsert-json\n";
  return 2;
}
