# The two commands of the README:
#   make run   installs what building and running need (scripts/install-deps run),
#              builds the three programs, and opens Corvane
#   make test  installs what the tests need too, checks the formatting and that no
#              include runs up a floor (scripts/check-floors), builds, and runs
#              every test as built for use; builds the Debian package, installs
#              it, checks what it installed and removes it (scripts/check-package,
#              skipped without root); runs every test again under the address and
#              undefined-behaviour sanitizers; then builds the core and its unit
#              tests with the Windows compiler (MinGW-w64) and runs them under
#              Wine, and gives every fuzz target of fuzz/ a few seconds
# make package builds the Debian package of the three programs with CPack:
# $(BUILD)/corvane_VERSION_ARCH.deb (build/release/ by default, build/ci/ in CI).
# make bench builds every benchmark program of bench/, runs each in turn (the
# read-out benchmark takes a few minutes: it reads every profile at every rate)
# and writes what they printed to docs/measurements.md (BENCH_RESULTS=FILE for
# another file).
# CI (CI=true) builds with warnings as errors. make test-fast skips the
# sanitizer run.
# make windows builds Qt for 64-bit Windows from Debian's source once (cached,
# scripts/build-windows-qt), then corvane.exe and corvane-cli.exe against it, and
# packs build/windows-app/corvane-VERSION-windows-x64.zip and the installer
# corvane-VERSION-setup.exe (scripts/build-windows-app). make test-windows-app
# does the same when that Qt is already cached and says it skipped otherwise.
# make fuzz runs every libFuzzer target of fuzz/ for FUZZ_SECONDS each (default
# 600); make fuzz-short gives each a few seconds, about a minute in all.

PRESET ?= $(if $(CI),ci,release)
# Lets ccache reuse objects across clones of the repository.
export CCACHE_BASEDIR := $(CURDIR)
BUILD  := build/$(PRESET)
ARGS   ?=
# Without a drive, the built-in virtual drive: make run PORT=/dev/ttyUSB0 for a real one.
PORT   ?= virtual

SOURCES = git ls-files '*.cpp' '*.h'

.PHONY: all deps deps-run configure build programs run test test-fast test-sanitize \
        test-windows test-windows-app windows deps-windows test-package package format format-check floors-check screenshot sim bench fuzz fuzz-short clean

all: build

deps:
	@scripts/install-deps test

deps-run:
	@scripts/install-deps run

$(BUILD)/build.ninja:
	cmake --preset $(PRESET)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build --preset $(PRESET)

# The window, the command line and the virtual drive, without the tests.
programs: deps-run $(BUILD)/build.ninja
	cmake --build --preset $(PRESET) --target corvane corvane-cli corvane-drive-sim

# The programs' install rules, the files of packaging/ and docs/man/, and CPack's
# DEB generator (the run-time dependencies come from dpkg-shlibdeps).
package: deps-run $(BUILD)/build.ninja
	cmake --build --preset $(PRESET) --target corvane corvane-cli corvane-drive-sim corvane-man
	cd $(BUILD) && cpack -G DEB

run: programs
	$(BUILD)/bin/corvane --port $(PORT) $(ARGS)

test: format-check floors-check test-fast test-package test-sanitize test-windows test-windows-app fuzz-short

test-fast: build
	ctest --preset $(PRESET) -j2

# Installs the package, runs the installed programs, checks and validates its
# files, and removes it; exit status 77 (no root, no passwordless sudo) skips.
test-package: deps package
	@scripts/check-package $(BUILD) || [ $$? -eq 77 ]

test-sanitize: deps
	@[ -f build/sanitize/build.ninja ] || cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize -j2

# The core folders and their unit tests, cross-built for 64-bit Windows and run
# under Wine. The Wine prefix lives in the build folder; ctest prepares it and
# keeps one Wine server up for the whole run (cmake/wine-run). The Windows serial
# port talks to this build's virtual drive through a COM port of that prefix.
test-windows: deps $(BUILD)/build.ninja
	cmake --build --preset $(PRESET) --target corvane-drive-sim
	@[ -f build/windows/build.ninja ] || cmake --preset windows
	cmake --build --preset windows
	CORVANE_HOST_SIM=$(CURDIR)/$(BUILD)/bin/corvane-drive-sim ctest --preset windows -j2

deps-windows:
	@scripts/install-deps windows

windows: deps-windows
	scripts/build-windows-qt
	scripts/build-windows-app "$$(scripts/build-windows-qt --where)"

# Never builds Qt: a fresh machine's make test would not fit its time.
# Builds the Windows programs and their packages, unpacks the zip and runs
# what it holds under Wine against this build's virtual drive
# (tests/windows/windows_app_e2e); the window's last screenshot goes to
# build/windows-app/e2e/window-under-wine.png.
test-windows-app: deps $(BUILD)/build.ninja
	@if qt=$$(scripts/build-windows-qt --where); then \
	  cmake --build --preset $(PRESET) --target corvane-cli corvane-drive-sim && \
	  scripts/build-windows-app "$$qt" && \
	  rm -rf build/windows-app/e2e/unpacked && mkdir -p build/windows-app/e2e/unpacked && \
	  unzip -q build/windows-app/corvane-*-windows-x64.zip -d build/windows-app/e2e/unpacked && \
	  SETUP=$$(ls build/windows-app/corvane-*-setup.exe) \
	  tests/windows/windows_app_e2e build/windows-app/e2e/unpacked/corvane-* $(BUILD)/bin \
	    build/windows-app/e2e build/windows-app/e2e/window-under-wine.png; \
	else \
	  echo "SKIPPED test-windows-app: Qt for Windows is not cached (make windows builds it)"; \
	fi

format: deps
	$(SOURCES) | xargs clang-format -i

format-check: deps
	@$(SOURCES) | xargs clang-format --dry-run --Werror \
	  || { echo "Formatting differs from .clang-format: run make format"; exit 1; }

# Each folder's floor is in the script; a file includes nothing above its own.
floors-check:
	@scripts/check-floors

screenshot: build
	scripts/screenshot $(BUILD)

# bench/ lists its programs in the build folder, so a new benchmark needs no
# change here. The results file is committed: a run on the build machine
# replaces it, with the machine, the commit and the load beside the figures.
BENCH_RESULTS ?= docs/measurements.md

bench: configure
	cmake --build --preset $(PRESET) --target corvane-benchmarks
	@scripts/bench-report $(BUILD) $(BENCH_RESULTS)

sim: programs
	$(BUILD)/bin/corvane-drive-sim --profile $(or $(PROFILE),qdr-w) $(ARGS)

FUZZ_SECONDS ?= 600

fuzz: deps
	scripts/fuzz $(FUZZ_SECONDS)

fuzz-short: deps
	scripts/fuzz 8

clean:
	rm -rf build
