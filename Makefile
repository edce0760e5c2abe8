# Thin wrapper over CMake: `make run` and `make test` do all the set-up.
JOBS ?= $(shell nproc)
# CMake's generated makefiles call make again in every directory; the
# "Entering/Leaving directory" lines would be half of what a build prints.
MAKEFLAGS += --no-print-directory
.PHONY: all setup build run test test-release test-asan bench bench-window fuzz clean web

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

# The web page, one self-contained file: build/web/vgademo.html. Debian's
# Emscripten needs its Node.js modules (acorn) on NODE_PATH. emcmake names
# the command it runs on stderr: the configure step's output is shown only
# when it fails.
web: export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))
web:
	@bash scripts/setup.sh --web
	@mkdir -p build
	@emcmake cmake -S src/host/web -B build/web > build/web-configure.log 2>&1 || \
	  { cat build/web-configure.log; exit 1; }
	cmake --build build/web -j $(JOBS)
	@ls -l build/web/vgademo.html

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
