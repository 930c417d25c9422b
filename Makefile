# Two entry points over CMake: `make run` and `make test`.
.PHONY: run test test-sanitize bench build clean

ARGS ?=

build:
	@scripts/install-deps.sh build
	cmake --preset release >/dev/null
	cmake --build --preset release

run: build
	./build/release/paint16 $(ARGS)

test:
	@scripts/install-deps.sh test
	cmake --preset release >/dev/null
	cmake --build --preset release
	ctest --preset release

test-sanitize:
	@scripts/install-deps.sh test
	cmake --preset debug >/dev/null
	cmake --build --preset debug
	ctest --preset debug

bench:
	@scripts/install-deps.sh bench
	cmake --preset release >/dev/null
	cmake --build --preset release --target paint16_bench
	./build/release/paint16_bench

clean:
	rm -rf build
