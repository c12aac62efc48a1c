# The front door: every command installs what the project needs, then builds incrementally.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 20

.PHONY: all deps build run test bench fuzz sanitize sanitize-thread format clean \
	deps-windows windows test-windows windows-installer

all: build

deps:
	@bash scripts/install-deps

# Configured again after a change to the top CMakeLists.txt, so that a target it has just
# gained (run_programs) is known before `make run` asks for it by name.
build/CMakeCache.txt: CMakeLists.txt | deps
	cmake -S . -B build $(CMAKE_FLAGS)
	@touch $@

build: deps build/CMakeCache.txt
	cmake --build build -j $(JOBS)

# Only what the demo workstation runs: a first `make run` need not build every test.
run: deps build/CMakeCache.txt
	cmake --build build -j $(JOBS) --target run_programs
	@bash scripts/run

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

build-asan/CMakeCache.txt: | deps
	cmake -S . -B build-asan -DKELVANE_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug

sanitize: deps build-asan/CMakeCache.txt
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

build-tsan/CMakeCache.txt: | deps
	cmake -S . -B build-tsan -DKELVANE_SANITIZE=thread -DKELVANE_GUI=OFF -DCMAKE_BUILD_TYPE=Debug

sanitize-thread: deps build-tsan/CMakeCache.txt
	cmake --build build-tsan -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j $(JOBS)

build-bench/CMakeCache.txt: | deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKELVANE_BENCH=ON -DKELVANE_TESTS=OFF \
	  -DKELVANE_GUI=OFF

bench: deps build-bench/CMakeCache.txt
	@bash scripts/install-deps --bench
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/benchmarks/bench_*; do [ -x "$$b" ] && { echo "== $$b"; "$$b" || exit 1; }; done; true

build-fuzz/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DKELVANE_FUZZ=ON \
	  -DKELVANE_TESTS=OFF -DKELVANE_GUI=OFF \
	  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
	  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined"

fuzz: deps build-fuzz/CMakeCache.txt
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@bash scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

# Windows, cross-built with mingw-w64 and tested under Wine: build-win32 (i686) and build-win64
# (x86_64), each with its program directory in bin/ and a Wine prefix of its own.
deps-windows:
	@bash scripts/install-deps --windows

build-win32/CMakeCache.txt: CMakeLists.txt | deps-windows
	cmake -S . -B build-win32 --toolchain cmake/mingw-i686.cmake $(CMAKE_FLAGS)
	@touch $@

# After the 32-bit build, whose programs the 64-bit build's setup program carries.
build-win64/CMakeCache.txt: CMakeLists.txt | deps-windows build-win32/CMakeCache.txt
	cmake -S . -B build-win64 --toolchain cmake/mingw-x86_64.cmake $(CMAKE_FLAGS)
	@touch $@

windows: deps-windows build-win32/CMakeCache.txt build-win64/CMakeCache.txt
	cmake --build build-win32 -j $(JOBS) --target program_directory
	cmake --build build-win64 -j $(JOBS) --target program_directory

# The setup program of both widths, build-win64/Kelvane-Setup.exe, made by the 64-bit build from
# the programs of both (packaging/windows.cmake).
windows-installer: windows
	cmake --build build-win64 -j $(JOBS) --target windows_installer

# Under Wine a test program now and then dies as it exits, after its case passed (seen once in
# some thousands of runs); a test that fails is run once more, and the log keeps both runs.
WINE_CTEST = ctest --output-on-failure -j $(JOBS) --repeat until-pass:2

test-windows: deps-windows build-win32/CMakeCache.txt build-win64/CMakeCache.txt
	cmake --build build-win32 -j $(JOBS)
	$(WINE_CTEST) --test-dir build-win32
	cmake --build build-win64 -j $(JOBS)
	$(WINE_CTEST) --test-dir build-win64

format:
	@git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-bench build-fuzz build-win32 build-win64
