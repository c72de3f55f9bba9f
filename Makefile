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

.PHONY: all setup configure build run test sanitize-test bench install package clean crash-test soak fuzz fuzz-ci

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

# Installs into CMAKE_INSTALL_PREFIX (/usr/local unless CMAKE_ARGS sets another); PREFIX=DIR installs
# there instead and DESTDIR=DIR stages under that folder, as usual.
install: build
	cmake --install $(BUILD_DIR) --strip $(if $(PREFIX),--prefix $(PREFIX))

# The Debian package (CPack), written into $(BUILD_DIR)/.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# ---- Reliability: kills, soak and fuzzing (make test runs the short forms) ----------------------
N             ?= 1000
CRASH_SEED    ?=
FUZZ_DIR      ?= build-fuzz
FUZZ_TIME     ?= 60
FUZZ_RUNS     ?= 5000

# SIGKILLs the game N times while it plays wins and purchases (make test runs 50).
crash-test: build
	./$(BUILD_DIR)/crash_kill --game ./$(BUILD_DIR)/longshot --assets assets \
	  --shim ./$(BUILD_DIR)/libkill_at_write.so --kills $(N) $(if $(CRASH_SEED),--seed $(CRASH_SEED))

# 100 missions in one process; resident memory may grow by at most 1 MB from the 10th to the 100th.
soak: build
	./$(BUILD_DIR)/longshot_soak --assets assets --missions 100

# The libFuzzer harnesses (clang, ASan, UBSan) for FUZZ_TIME seconds each; new inputs go to
# $(FUZZ_DIR)/corpus, crashes to $(FUZZ_DIR)/crashes (copy them into fuzz/corpus/ as regressions).
fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLONGSHOT_FUZZ=ON -DLONGSHOT_TESTS=OFF -DLONGSHOT_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(FUZZ_DIR) -j$(JOBS)
	bash fuzz/run.sh $(FUZZ_DIR) time $(FUZZ_TIME)

# The same harnesses for a fixed FUZZ_RUNS inputs each after the committed corpus: the CI form.
fuzz-ci: setup
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLONGSHOT_FUZZ=ON -DLONGSHOT_TESTS=OFF -DLONGSHOT_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(FUZZ_DIR) -j$(JOBS)
	bash fuzz/run.sh $(FUZZ_DIR) runs $(FUZZ_RUNS)
# ---- end of the reliability targets

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)
