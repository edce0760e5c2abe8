# Thin wrapper over CMake: `make run` and `make test` do all the set-up.
# Each target prints what it does and its result; the build's and the tools'
# full output goes to build/logs/ (scripts/quiet.sh), and a failure shows the
# lines that matter and the log's path.
JOBS ?= $(shell nproc)
# CMake's generated makefiles call make again in every directory; the
# "Entering/Leaving directory" lines would be half of what a build prints.
MAKEFLAGS += --no-print-directory
QUIET := bash scripts/quiet.sh
# $(call configure,PRESET) and $(call compile,PRESET,TARGETS...): the
# preset's configure (silent unless it fails: build/logs/configure-PRESET.log)
# and build (build/logs/build-PRESET.log).
configure = $(QUIET) step build/logs/configure-$(1).log "" cmake --preset $(1)
compile = $(QUIET) step build/logs/build-$(1).log "Building $(if $(2),$(2) in the $(1) build,the $(1) build) (log: build/logs/build-$(1).log)" \
  cmake --build --preset $(1) -j $(JOBS) $(if $(2),--target $(2))
.PHONY: all setup build run test test-release test-asan bench bench-window fuzz clean web install

all: build

setup:
	@bash scripts/setup.sh

# Every release target: the programs, the generators, tests and benchmarks.
build: setup
	@$(call configure,release)
	@$(call compile,release)

# Only the program it plays.
run: setup
	@$(call configure,release)
	@$(call compile,release,vgademo)
	@echo "Playing the demo in a window: cd assets && ../build/release/bin/vgademo"
	@cd assets && ../build/release/bin/vgademo

# The demo in the terminal this runs in (any terminal: tmux, SSH, a console).
.PHONY: run-term
run-term: setup
	@$(call configure,release)
	@$(call compile,release,vgademo-term)
	@cd assets && ../build/release/bin/vgademo-term

test: test-release test-asan

test-release:
	@bash scripts/setup.sh --test
	@$(call configure,release)
	@$(call compile,release)
	@$(QUIET) test build/release release $(JOBS)

test-asan:
	@bash scripts/setup.sh --test
	@$(call configure,asan)
	@$(call compile,asan)
	@$(QUIET) test build/asan asan $(JOBS) -LE no-asan

# The headers, libraries, CMake package and pkg-config modules into PREFIX.
# Builds only what it installs (the target toolkit: the libraries).
PREFIX ?= /usr/local
install: setup
	@$(call configure,release)
	@$(call compile,release,toolkit)
	@$(QUIET) step build/logs/install.log "Installing the toolkit (log: build/logs/install.log)" \
	  cmake --install build/release --prefix "$(PREFIX)"
	@echo "Installed the toolkit into $(PREFIX): $$(wc -l < build/release/install_manifest.txt) files, listed in build/release/install_manifest.txt"

# Every program's web page, one self-contained file each: build/web/NAME.html
# (vgademo.html for the demo), from a configure of the project that builds
# only the pages (vgademo_add_program's nested Emscripten build).
web: export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
web:
	@bash scripts/setup.sh --web
	@$(QUIET) step build/logs/configure-web.log "" \
	  cmake -S . -B build/web-host -DCMAKE_BUILD_TYPE=Release -DVGADEMO_BENCH=OFF -DVGADEMO_WEB=ON \
	  -DVGADEMO_WEB_BINARY_DIR=$(CURDIR)/build/web
	@$(QUIET) step build/logs/build-web.log "Building the web pages (log: build/logs/build-web.log)" \
	  cmake --build build/web-host --target vgademo_pages
	@for f in build/web/*.html; do printf '%s: %s bytes\n' "$$f" "$$(wc -c < "$$f")"; done

bench:
	@bash scripts/setup.sh --bench
	@$(call configure,release)
	@$(call compile,release)
	@bash scripts/bench.sh --summary build/logs/bench.log build/release/bin

# Host CPU of the program and the X server over the default run, three windows.
bench-window:
	@bash scripts/setup.sh --bench
	@$(call configure,release)
	@$(call compile,release,vgademo)
	@bash bench/window_cpu.sh build/release/bin

# Each fuzzer runs for FUZZ_SECONDS; what it finds lands in build/fuzz/findings.
# The fuzz build holds the fuzzers and the libraries they link, nothing else.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/setup.sh --fuzz
	@$(call configure,fuzz)
	@$(call compile,fuzz,fuzzers)
	bash scripts/fuzz.sh build/fuzz/bin $(FUZZ_SECONDS)

clean:
	rm -rf build
