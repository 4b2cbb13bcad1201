# make run: install what is missing, build, run the program on the bundled sample data.
# make test: install, build with AddressSanitizer + UndefinedBehaviorSanitizer, run every test.
# make bench: install, build optimised with the benchmarks, run them.
# make fuzz: install, build the fuzz targets with clang, run each for FUZZ_SECONDS (not in CI).
# make tsan: install, build with ThreadSanitizer, run every test (not part of CI).

JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/sanitize
BENCH_DIR := build/bench
TSAN_DIR := build/tsan
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
# With a display, make run shows the program in a window and runs until it is closed. Without
# one, a stand-in pad presses confirm once every PAD_PRESS_EVERY polls and the game window closes
# after CLOSE_AFTER_FRAMES message-pump passes of the game thread (at 60 frames a second, 1800
# are 30 seconds: the boot, both logos and the loaders in about six, the title's two-second demo
# movie, its press-start screen about eight seconds in, then the presses open the title's menu,
# choose New game, the first event's caption fades in and out, the presses close the lines of the
# new game's first two events, and the new game arrives on field map 20).
CLOSE_AFTER_FRAMES ?= 1800
PAD_PRESS_EVERY ?= 60

.PHONY: run test bench tsan fuzz deps clean

deps:
	@bash scripts/install-deps.sh

run: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(RELEASE_DIR) --target z64 -j $(JOBS)
	cd sample-data && if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	    Z64_WINDOW=1 ../$(RELEASE_DIR)/src/app/z64; \
	else \
	    Z64_CLOSE_AFTER_FRAMES=$(CLOSE_AFTER_FRAMES) Z64_PAD_PRESS_EVERY=$(PAD_PRESS_EVERY) \
	        ../$(RELEASE_DIR)/src/app/z64; \
	fi

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZ64_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZ64_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS) --target z64_benchmarks
	for b in $(BENCH_DIR)/bench/z64_bench_*; do $$b; done

tsan: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZ64_TSAN=ON
	cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	    ctest --output-on-failure -j $(JOBS)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZ64_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target z64_fuzzers
	for f in $(FUZZ_DIR)/fuzz/z64_fuzz_*; do \
	    name=$${f##*/z64_fuzz_}; mkdir -p fuzz/corpus/$$name; seeds=; \
	    if [ $$name = script_compile ]; then seeds=$$(ls -d src/script/tests/conformance/*/); fi; \
	    $$f -max_total_time=$(FUZZ_SECONDS) fuzz/corpus/$$name $$seeds || exit 1; done

clean:
	rm -rf build
