# The two commands of the README. Both install what is missing first.
BUILD_DIR ?= build
# The native tests, built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_DIR ?= $(BUILD_DIR)-sanitize
# The suites that run threads, built with ThreadSanitizer (`make tsan`, not part of `make test`).
TSAN_DIR ?= $(BUILD_DIR)-tsan
JOBS ?= $(shell nproc)

.PHONY: setup configure build run test tsan tidy clean

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target all native_tests

run: build
	./$(BUILD_DIR)/purrlin $(ARGS)

# Every suite, each run even when one before it failed (scripts/run_tests.sh): the app, its tools
# and every test but the native ones in $(BUILD_DIR); the native tests once, with the sanitizers,
# in $(SANITIZE_DIR). All failures are listed at the end.
test: configure
	@bash scripts/run_tests.sh $(BUILD_DIR) $(SANITIZE_DIR) $(JOBS)

tsan: setup
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE= -DPURRLIN_TSAN=ON >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target threaded_tests
	@cd $(TSAN_DIR) && ctest -L threaded --output-on-failure -j $(JOBS) --timeout 600

# clang-tidy over the translation units of src/ (.clang-tidy), every finding an error. It needs 19
# or newer (14 cannot parse std::expected from GCC 12's library). Not yet part of `make test`: a
# cold run takes too long for it; files unchanged since a clean check are skipped.
tidy: configure
	@command -v clang-tidy-19 >/dev/null || { sudo=$$([ "$$(id -u)" = 0 ] || echo sudo); \
	  $$sudo apt-get install -y -qq --no-install-recommends clang-tidy-19; }
	@node cmake/check_tidy.mjs clang-tidy-19 $(BUILD_DIR) .

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR)
