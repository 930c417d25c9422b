# Entry points over CMake. The quick start needs only `make run` and `make test`.
.PHONY: run test test-release test-sanitize test-unit bench fuzz build clean

ARGS ?=
BENCH_ARGS ?=
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 60
# Debian's Python, which has the packages the import's quality figures need.
PYTHON ?= /usr/bin/python3
JOBS ?= $(shell nproc)

# Where `make install` puts the program; the build keeps it, as the man page
# names the installed README. Unset, the build's own (/usr/local at first).
PREFIX ?=

# The program alone: needs only the build packages.
build:
	@scripts/install-deps.sh build
	cmake --preset app $(if $(PREFIX),-DCMAKE_INSTALL_PREFIX="$(PREFIX)") $(CMAKE_ARGS) >/dev/null
	cmake --build --preset app -j $(JOBS)

# Runs in pictures/ (git ignores it), so pictures and relative paths in ARGS
# land there. Status 1 is the program's normal end after Exit.
run: build
	@mkdir -p pictures
	cd pictures && { ../build/app/paint16 $(ARGS) || [ $$? -eq 1 ]; }

# Every test, on the release build and again under the sanitizers.
test: test-release test-sanitize

test-release:
	@scripts/install-deps.sh test
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	ctest --preset release -j $(JOBS)

# The unit tests alone, on the release build: the quick run while working.
test-unit:
	@scripts/install-deps.sh test
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target paint16_unit_tests
	ctest --preset release -j $(JOBS) -L unit

test-sanitize:
	@scripts/install-deps.sh test
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug -j $(JOBS)

bench:
	@scripts/install-deps.sh bench
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target paint16_bench
	./build/release/paint16_bench $(BENCH_ARGS)
	$(PYTHON) bench/import_quality.py build/release/paint16

fuzz:
	@scripts/install-deps.sh fuzz
	scripts/fuzz.sh $(FUZZ_SECONDS)

.PHONY: web run-web test-web bench-web

WEB_PORT ?= 8016

# The browser build: build/web/index.html, index.js and index.wasm.
web:
	@scripts/install-deps.sh web
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

# Any static server will do; this one listens on 127.0.0.1 and prints the address.
run-web: web
	node tests/web/server.mjs build/web $(WEB_PORT)

# The browser tests in Chromium, against the native program of the release build.
test-web: web
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target paint16
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error && node --test --test-concurrency=1

# The page's figures: first frame, idle use, frames in a drag, the wasm's size.
bench-web: web
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error && node bench.mjs

.PHONY: install uninstall package

# Installing: `make && sudo make install`, or staged for packaging with
# `make install PREFIX=/usr DESTDIR=/tmp/stage`. Install uses the build that
# is there and builds only for the tree's owner, so root never leaves files of
# its own in the tree. build/app/installed.txt records what went where, and
# uninstall removes exactly that, with the directories the install made.
DESTDIR ?=

install:
	@DESTDIR="$(DESTDIR)" PREFIX="$(PREFIX)" scripts/install.sh install

uninstall:
	@DESTDIR="$(DESTDIR)" PREFIX="$(PREFIX)" scripts/install.sh uninstall

# The Debian package, built as dh builds one: Debian's flags alone, with all
# of its hardening, and no build type's own: build/package/paint16_VERSION_amd64.deb.
# Two builds of one commit give the same bytes: every time in the package is
# SOURCE_DATE_EPOCH, the last commit's time, or without git the newest
# CHANGELOG entry's; and CPack, which gives the directories it stages and the
# archive's members the modes the umask leaves, runs under a umask of 0022.
DEB_FLAGS := DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
SOURCE_DATE_EPOCH ?= $(shell \
  if [ "$$(git rev-parse --show-toplevel 2>/dev/null)" = "$(CURDIR)" ]; then git log -1 --format=%ct; \
  else date -u -d "$$(sed -n 's/^\#\# [0-9.]* (\(.*\))$$/\1/p' CHANGELOG.md | head -n 1)" +%s; fi)

package:
	@scripts/install-deps.sh install
	cmake -S . -B build/package -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
	  -DBUILD_TESTING=OFF -DPAINT16_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CXXFLAGS) $$($(DEB_FLAGS) CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" >/dev/null
	cmake --build build/package -j $(JOBS)
	cd build/package && umask 0022 && SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) cpack -G DEB
	@ls build/package/paint16_*.deb

clean:
	rm -rf build
