# Entry points over CMake. The quick start needs only `make run` and `make test`.
.PHONY: run test test-release test-sanitize test-unit bench fuzz build clean

ARGS ?=
BENCH_ARGS ?=
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

# The program alone: needs only the build packages.
build:
	@scripts/install-deps.sh build
	cmake --preset app $(CMAKE_ARGS) >/dev/null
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

fuzz:
	@scripts/install-deps.sh fuzz
	scripts/fuzz.sh $(FUZZ_SECONDS)

.PHONY: web run-web test-web bench-web

WEB_PORT ?= 8016

# The browser build: build/web/index.html, index.js and index.wasm.
web:
	@scripts/install-deps.sh web
	cd web && npm ci --no-audit --no-fund --loglevel=error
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

# Installing: `make install PREFIX=/usr DESTDIR=/tmp/stage`; uninstall removes
# what the last install from build/app put there.
PREFIX ?= /usr/local
DESTDIR ?=
MANIFEST := build/app/install_manifest.txt

install: build
	DESTDIR="$(DESTDIR)" cmake --install build/app --prefix "$(PREFIX)"

uninstall:
	@test -f $(MANIFEST) || { echo "Nothing to uninstall: no $(MANIFEST)" >&2; exit 1; }
	sed 's|^|$(DESTDIR)|' $(MANIFEST) | xargs -r -d '\n' rm -f --
	-sed -n 's|^\(.*/doc/paint16\)/.*|$(DESTDIR)\1|p' $(MANIFEST) | sort -u | \
	  xargs -r -d '\n' -I{} rmdir --ignore-fail-on-non-empty {}/docs {}

# The Debian package, built with all of Debian's hardening flags:
# build/package/paint16_VERSION_amd64.deb.
DEB_FLAGS := DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get

package:
	@scripts/install-deps.sh install
	cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DPAINT16_TESTS=OFF -DPAINT16_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CXXFLAGS) $$($(DEB_FLAGS) CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" >/dev/null
	cmake --build build/package -j $(JOBS)
	cd build/package && cpack -G DEB
	@ls build/package/paint16_*.deb

clean:
	rm -rf build
