// The description of the custom-cat record that MCP clients read before designing a cat.
#pragma once

#include "core/json.h"

namespace purrlin::cats {

// Built from constants on every call; keys sorted at every level when written.
json::Value get_cat_schema_document();

}  // namespace purrlin::cats
