# The two commands of the README:
#   make run   installs what is missing, builds, and opens Corvane
#   make test  installs what is missing, checks the formatting, builds, and runs
#              every test twice: as built for use, and under the address and
#              undefined-behaviour sanitizers
# CI (CI=true) builds with warnings as errors. make test-fast skips the
# sanitizer run.

PRESET ?= $(if $(CI),ci,release)
# Lets ccache reuse objects across clones of the repository.
export CCACHE_BASEDIR := $(CURDIR)
BUILD  := build/$(PRESET)
ARGS   ?=
# Without a drive, the built-in virtual drive: make run PORT=/dev/ttyUSB0 for a real one.
PORT   ?= virtual

SOURCES = git ls-files '*.cpp' '*.h'

.PHONY: all deps configure build run test test-fast test-sanitize format format-check \
        screenshot sim clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake --preset $(PRESET)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build --preset $(PRESET)

run: build
	$(BUILD)/bin/corvane --port $(PORT) $(ARGS)

test: format-check test-fast test-sanitize

test-fast: build
	ctest --preset $(PRESET) -j2

test-sanitize: deps
	@[ -f build/sanitize/build.ninja ] || cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize -j2

format: deps
	$(SOURCES) | xargs clang-format -i

format-check: deps
	@$(SOURCES) | xargs clang-format --dry-run --Werror \
	  || { echo "Formatting differs from .clang-format: run make format"; exit 1; }

screenshot: build
	scripts/screenshot $(BUILD)

sim: build
	$(BUILD)/bin/corvane-drive-sim --profile $(or $(PROFILE),qdr-w) $(ARGS)

clean:
	rm -rf build
