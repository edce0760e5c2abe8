# Thin wrapper over CMake: `make run` and `make test` do all the set-up.
JOBS ?= $(shell nproc)
.PHONY: all setup build run test test-release test-asan bench bench-window fuzz clean web

all: build

setup:
	@bash scripts/setup.sh

build: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

run: build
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

# The web page, one self-contained file: build/web/vgademo.html. Debian's
# Emscripten needs its Node.js modules (acorn) on NODE_PATH.
web: export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))
web:
	@bash scripts/setup.sh --web
	emcmake cmake -S src/host/web -B build/web >/dev/null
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
	cmake --build --preset release -j $(JOBS)
	bash bench/window_cpu.sh build/release/bin

# Each fuzzer runs for FUZZ_SECONDS; what it finds lands in build/fuzz/findings.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/setup.sh --fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	bash scripts/fuzz.sh build/fuzz/bin $(FUZZ_SECONDS)

clean:
	rm -rf build
