# The two set-up commands: `make run` starts vekmon against the simulated board,
# `make check` builds and runs every test. Both install nothing; they name what is missing.
# `make run` builds only the programs and needs only their packages; the tests and the
# benchmarks come with `make check`, the fuzz targets with `make fuzz`.
.PHONY: all build programs run check asan-check bench fuzz format clean deps install deb lintian

NPROC := $(shell nproc 2>/dev/null || echo 2)

all: build

deps:
	@scripts/check-deps

# `make run` configures and builds the programs alone (the programs preset, build/programs,
# without the tests, so it needs no GoogleTest); `make check` everything (the default preset,
# build/default). Both write the programs to build/bin.
build/programs/build.ninja: CMakeLists.txt CMakePresets.json
	@scripts/check-deps --programs
	cmake --preset programs

programs: build/programs/build.ninja
	@scripts/check-deps --programs
	cmake --build --preset programs -j $(NPROC)

build/default/build.ninja: CMakeLists.txt CMakePresets.json
	@scripts/check-deps
	cmake --preset default

# Everything, the tests included.
build: build/default/build.ninja
	@scripts/check-deps
	cmake --build --preset default -j $(NPROC)

run: programs
	@mkdir -p build/run
	cd build/run && exec ../bin/vekmon

check: build
	ctest --preset default

# `make install PREFIX=/usr` (default /usr/local); DESTDIR stages the tree elsewhere.
PREFIX ?= /usr/local
install: programs
	DESTDIR="$(DESTDIR)" cmake --install build/programs --prefix "$(PREFIX)"

# A Debian package of the programs alone, built without the tests: build/vek_*.deb.
deb:
	@scripts/check-deps --programs
	cmake --preset package
	cmake --build --preset package -j $(NPROC)
	cd build/package && cpack -G DEB -B "$(CURDIR)/build"
	@rm -rf build/_CPack_Packages
	@ls build/*.deb

# The package as Debian's lintian judges it: any error or warning fails (CI runs this).
lintian: deb
	@scripts/check-deps
	lintian --fail-on error,warning build/vek_*.deb

build/asan/build.ninja: CMakeLists.txt CMakePresets.json
	@scripts/check-deps
	cmake --preset asan

asan-check: build/asan/build.ninja
	cmake --build --preset asan -j $(NPROC)
	ctest --preset asan

# Every benchmark prints its figures beside their goals; one that misses a goal fails the run
# (after all have run): each is a test labelled bench. The serial terminals vekmon is
# measured beside are installed first (check-deps --bench); where they cannot be, that bench
# says so and judges vekmon on absolute goals instead.
bench: build
	@scripts/check-deps --bench || echo "(benchmarks without the serial terminals beside vekmon)"
	ctest --preset bench

# Every fuzz/*_fuzz.cpp runs for FUZZ_SECONDS, all at once: each is a test labelled fuzz in
# the fuzz preset's build (clang); a crash or a broken check fails it. Each keeps its corpus
# in build/fuzzers/corpus/<name>, seeded from fuzz/corpus/<name> and guided by fuzz/<name>.dict
# where those exist.
FUZZ_SECONDS ?= 30

build/fuzzers/build.ninja: CMakeLists.txt CMakePresets.json
	@scripts/check-deps
	cmake --preset fuzz

fuzz: build/fuzzers/build.ninja
	cmake --build --preset fuzz -j $(NPROC)
	FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset fuzz -j $(NPROC)

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
