# Thin wrapper over CMake: `make run` and `make test` do all the set-up.
JOBS ?= $(shell nproc)
# CMake's generated makefiles call make again in every directory; the
# "Entering/Leaving directory" lines would be half of what a build prints.
MAKEFLAGS += --no-print-directory
.PHONY: all setup build run test test-release test-asan bench bench-window fuzz clean web install

all: build

setup:
	@bash scripts/setup.sh

# Every release target: the programs, the generators, tests and benchmarks.
build: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# Only the program it plays.
run: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target vgademo
	cd assets && ../build/release/bin/vgademo

# The demo in the terminal this runs in (any terminal: tmux, SSH, a console).
.PHONY: run-term
run-term: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target vgademo-term
	cd assets && ../build/release/bin/vgademo-term

test: test-release test-asan

test-release:
	@bash scripts/setup.sh --test
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	cd build/release && ctest --output-on-failure -j $(JOBS)

test-asan:
	@bash scripts/setup.sh --test
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	cd build/asan && ctest --output-on-failure -j $(JOBS) -LE no-asan

# The headers, libraries, CMake package and pkg-config modules into PREFIX.
PREFIX ?= /usr/local
install: build
	cmake --install build/release --prefix "$(PREFIX)"

# Every program's web page, one self-contained file each: build/web/NAME.html
# (vgademo.html for the demo), from a configure of the project that builds
# only the pages (vgademo_add_program's nested Emscripten build).
web: export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
web:
	@bash scripts/setup.sh --web
	cmake -S . -B build/web-host -DCMAKE_BUILD_TYPE=Release -DVGADEMO_BENCH=OFF -DVGADEMO_WEB=ON \
	  -DVGADEMO_WEB_BINARY_DIR=$(CURDIR)/build/web >/dev/null
	cmake --build build/web-host --target vgademo_pages
	@ls -l build/web/*.html

bench:
	@bash scripts/setup.sh --bench
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	bash scripts/bench.sh build/release/bin

# Host CPU of the program and the X server over the default run, three windows.
bench-window:
	@bash scripts/setup.sh --bench
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target vgademo
	bash bench/window_cpu.sh build/release/bin

# Each fuzzer runs for FUZZ_SECONDS; what it finds lands in build/fuzz/findings.
# The fuzz build holds the fuzzers and the libraries they link, nothing else.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/setup.sh --fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target fuzzers
	bash scripts/fuzz.sh build/fuzz/bin $(FUZZ_SECONDS)

clean:
	rm -rf build
