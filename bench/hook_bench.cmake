# Wall time of one `purrlin --hook` run, server up and down, beside a minimal C poster (the
# anchor) and a minimal Node.js one; prints the entry's ratio to the anchor. Other entries given
# (an older build, say) are timed in the same rounds.
# Run: ./build/bench_hook_bridge [runs] [entry...]
add_executable(bench_hook_bridge ${CMAKE_CURRENT_LIST_DIR}/hook_bench.cpp)
target_compile_options(bench_hook_bridge PRIVATE ${PURRLIN_WARNINGS})
target_compile_definitions(bench_hook_bridge PRIVATE
  PURRLIN_BIN_PATH="$<TARGET_FILE:purrlin>"
  HOOK_NODE_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/hook_post.mjs"
  HOOK_C_POSTER="$<TARGET_FILE:bench_hook_post_c>")
target_link_libraries(bench_hook_bridge PRIVATE purrlin_mcp purrlin_agent purrlin_core)
add_dependencies(bench_hook_bridge purrlin bench_hook_post_c)

add_executable(bench_hook_post_c ${CMAKE_CURRENT_LIST_DIR}/hook_post.c)
