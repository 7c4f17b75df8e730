# Two entry points: `make run` builds and starts the program, `make test` builds with
# AddressSanitizer and UBSan and runs every test under a virtual X display.
JOBS ?= $(shell nproc)
RELEASE_DIR ?= build/release
PROGRAM := $(RELEASE_DIR)/src/rhserver/rhserver

.PHONY: run test tsan bench fuzz deps configure-release build-release build-test build-tsan clean

deps:
	@bash scripts/install-deps

# The release build holds the program and its data only: no tests, benchmarks or fuzz targets.
configure-release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DRH_BENCH=OFF

build-release: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# Starts the build's copy; without a display it runs on a virtual one, so that its web server
# still serves the rooms (and a second copy shows no message box there that no one could close).
run: build-release
	@cd $(dir $(PROGRAM)) && if [ -n "$$DISPLAY" ]; then \
		exec ./rhserver; \
	else \
		echo "No display: starting RallyHall under a virtual X display (Xvfb); its web server still serves the rooms."; \
		exec env RH_VIRTUAL_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24" ./rhserver; \
	fi

build-test: deps
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DRH_SANITIZE=ON
	cmake --build build/test -j $(JOBS)

# The display outlives each test program: it does not reset when its last client leaves, which
# would close the connection of a test program that starts at that moment.
test: build-test
	cd build/test && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
		ctest --output-on-failure -j $(JOBS) --timeout 300

# ThreadSanitizer pass: its own build folder, the tests of the layers below the windows,
# no fault translation, suppressions only for the toolkit libraries and glibc's time zones.
build-tsan: deps
	cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DRH_TSAN=ON
	cmake --build build/tsan -j $(JOBS)

# The seat box's 30-second silence test is left out here: under the sanitizer's slowdown the
# box's answer does not come back within the test's wait (make test runs it).
tsan: build-tsan
	cd build/tsan && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
		ctest --output-on-failure -j $(JOBS) --timeout 300 -E 'KivoBox.SilenceLosesTheBoxAndAnAnswerFindsItAgain'

# The release build with the benchmark programs added.
bench: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DRH_BENCH=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@set -e; for b in $(RELEASE_DIR)/bench/bench_*; do \
		[ -x "$$b" ] || continue; echo "== $$b"; "$$b"; \
	done

# Fuzz targets (clang's libFuzzer with ASan and UBSan), each run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DRH_FUZZ=ON -DBUILD_TESTING=OFF \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build/fuzz -j $(JOBS) --target fuzz_targets
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/run-fuzz

clean:
	rm -rf build
