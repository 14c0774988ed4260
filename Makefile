# The two commands of the README. Both install what is missing first.
BUILD_DIR ?= build
# The native tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_DIR ?= $(BUILD_DIR)-sanitize
JOBS ?= $(shell nproc)

.PHONY: setup configure build run test clean

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/purrlin $(ARGS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE= -DPURRLIN_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS) --target native_tests
	@cd $(SANITIZE_DIR) && ctest -L native --output-on-failure -j $(JOBS) --timeout 600

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
