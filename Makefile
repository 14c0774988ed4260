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

# clang-tidy over the translation units of src/ (.clang-tidy), every finding an error, and the keys
# of the clean files kept in cmake/tidy_clean.txt: `make test` (the clang_tidy test) then checks
# only files changed since. Commit that file with the change that made it.
tidy: configure
	@node cmake/check_tidy.mjs clang-tidy-19 $(BUILD_DIR) . $(JOBS) --known cmake/tidy_clean.txt --record

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR)
