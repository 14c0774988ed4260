// The answer to "tools/list": the ten tools an assistant may call, each with its description and
// the JSON Schema of its arguments. The schemas are advice to the client; the tools check their
// arguments themselves.
#pragma once

#include <string_view>

#include "core/json.h"

namespace purrlin::mcp {

// The property schemas of a cat (the `cat` of upsert_cat and the `patch` of patch_cat).
json::Value upsert_cat_input_schema();

// The ten tool objects {name, description, inputSchema} in catalogue order, built anew each call.
json::Value mcp_tools_list();

}  // namespace purrlin::mcp
