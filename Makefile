# Longshot build entry points. `make run` and `make test` work on a fresh Debian machine:
# each target first runs scripts/setup.sh, which installs whatever is missing and is quick otherwise.

JOBS          ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_DIR     ?= build
ASAN_DIR      ?= build-asan
BUILD_TYPE    ?= RelWithDebInfo
CMAKE_ARGS    ?=
# A hung test must not eat the whole CI budget.
CTEST_TIMEOUT ?= 600

# LeakSanitizer cannot run under some ptrace-restricted sandboxes: set LONGSHOT_NO_LSAN=1 there.
ifneq ($(strip $(LONGSHOT_NO_LSAN)),)
DETECT_LEAKS := 0
else
DETECT_LEAKS := 1
endif
# Also exported for the build, because test discovery runs the sanitized test binary.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=$(DETECT_LEAKS) UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all setup configure build run test sanitize-test bench clean

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

# Windowed when there is a display; otherwise the headless demo script.
run: build
	@if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "./$(BUILD_DIR)/longshot --headless --script assets/demo.script"; \
	  ./$(BUILD_DIR)/longshot --headless --script assets/demo.script; \
	else \
	  echo "./$(BUILD_DIR)/longshot"; \
	  ./$(BUILD_DIR)/longshot; \
	fi

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS) --timeout $(CTEST_TIMEOUT)

sanitize-test: setup
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DLONGSHOT_SANITIZE=ON -DLONGSHOT_BENCH=OFF $(CMAKE_ARGS)
	$(SANITIZER_ENV) cmake --build $(ASAN_DIR) -j$(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_DIR) --output-on-failure -j$(JOBS) --timeout $(CTEST_TIMEOUT)

# Benchmarks run one after another so that they do not disturb each other's timings; the last
# thing printed is one table of every figure with its target.
bench: build
	@sh bench/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
