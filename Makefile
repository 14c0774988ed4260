# The two commands of the README. Both install what is missing first.
BUILD_DIR ?= build
# The native tests, built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_DIR ?= $(BUILD_DIR)-sanitize
# The suites that run threads, built with ThreadSanitizer (`make tsan`, not part of `make test`).
TSAN_DIR ?= $(BUILD_DIR)-tsan
JOBS ?= $(shell nproc)

.PHONY: setup configure build run test tsan clean

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target all native_tests

run: build
	./$(BUILD_DIR)/purrlin $(ARGS)

# The app, its tools and every test but the native ones here; the native tests are built and run
# once, with the sanitizers (in a checkout that built them, they are left out here by their label,
# else by the name ctest gives a suite not built).
test: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@cd $(BUILD_DIR) && ctest -LE native -E '_NOT_BUILT$$' --output-on-failure -j $(JOBS) --timeout 600
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE= -DPURRLIN_SANITIZE=ON \
	  -DPURRLIN_FRONTEND_FROM=$(abspath $(BUILD_DIR)) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS) --target native_tests
	@cd $(SANITIZE_DIR) && ctest -L native --output-on-failure -j $(JOBS) --timeout 600

tsan: setup
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE= -DPURRLIN_TSAN=ON >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target threaded_tests
	@cd $(TSAN_DIR) && ctest -L threaded --output-on-failure -j $(JOBS) --timeout 600

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR)
