# Entry points over CMake. The quick start needs only `make run` and `make test`.
.PHONY: run test test-release test-sanitize test-unit bench fuzz build clean

ARGS ?=
BENCH_ARGS ?=
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

build:
	@scripts/install-deps.sh build
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

run: build
	./build/release/paint16 $(ARGS)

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

clean:
	rm -rf build
