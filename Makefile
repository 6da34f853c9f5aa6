# The two set-up commands: `make run` starts vekmon against the simulated board,
# `make check` builds and runs every test. Both install nothing; they name what is missing.
# `make run` builds only the programs and needs only their packages; the tests, benchmarks
# and fuzzers come with `make check` (CMake's BUILD_TESTING, on for it).
.PHONY: all build programs run check asan-check bench fuzz format clean deps install deb

NPROC := $(shell nproc 2>/dev/null || echo 2)

all: build

deps:
	@scripts/check-deps

# The first configuration decides: without the tests when `make run` came first (so it needs
# no GoogleTest). A later `make check` switches them on.
FIRST_TESTING := $(if $(filter run programs install,$(MAKECMDGOALS)),OFF,ON)
build/default/build.ninja: CMakeLists.txt CMakePresets.json
	@scripts/check-deps --programs
	@if [ -f build/default/CMakeCache.txt ]; then cmake --preset default; \
	else cmake --preset default -DBUILD_TESTING=$(FIRST_TESTING); fi

programs: build/default/build.ninja
	@scripts/check-deps --programs
	cmake --build --preset default -j $(NPROC) --target vek_programs

# Everything, the tests included.
build: build/default/build.ninja
	@scripts/check-deps
	@grep -q '^BUILD_TESTING:[A-Z]*=ON' build/default/CMakeCache.txt || \
	  cmake --preset default -DBUILD_TESTING=ON
	cmake --build --preset default -j $(NPROC)

run: programs
	@mkdir -p build/run
	cd build/run && exec ../bin/vekmon

check: build
	ctest --preset default

# `make install PREFIX=/usr` (default /usr/local); DESTDIR stages the tree elsewhere.
PREFIX ?= /usr/local
install: programs
	DESTDIR="$(DESTDIR)" cmake --install build/default --prefix "$(PREFIX)"

# A Debian package of the programs alone, built without the tests: build/vek_*.deb.
deb:
	@scripts/check-deps --programs
	cmake --preset package
	cmake --build --preset package -j $(NPROC)
	cd build/package && cpack -G DEB -B "$(CURDIR)/build"
	@rm -rf build/_CPack_Packages
	@ls build/*.deb

build/asan/build.ninja: CMakeLists.txt CMakePresets.json
	@scripts/check-deps
	cmake --preset asan

asan-check: build/asan/build.ninja
	cmake --build --preset asan -j $(NPROC)
	ctest --preset asan

# Every benchmark prints its figures beside their goals; one that misses a goal fails the run
# (after all have run). Only the programs run, not the build's directories beside them. The
# serial terminals vekmon is measured beside are offered first; without them that bench says
# so and measures the rest.
bench: build
	@scripts/check-deps --bench || echo "(benchmarks without the serial terminals beside vekmon)"
	@status=0; for b in build/default/bench/*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  echo "== $$b"; "$$b" || status=1; \
	done; exit $$status

# Every fuzz/*_fuzz.cpp runs for FUZZ_SECONDS; a crash or a broken check fails the target.
# Each keeps its corpus in $(FUZZ_BUILD)/corpus/<name>, seeded from fuzz/corpus/<name> and
# guided by fuzz/<name>.dict where those exist.
FUZZ_SECONDS ?= 30
FUZZ_BUILD ?= build/fuzz

$(FUZZ_BUILD)/build.ninja: fuzz/CMakeLists.txt
	@scripts/check-deps
	CC=clang CXX=clang++ cmake -S fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

fuzz: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(NPROC)
	@set -e; for target in $(FUZZ_BUILD)/bin/*_fuzz; do \
	  name=$$(basename $$target); corpus=$(FUZZ_BUILD)/corpus/$$name; mkdir -p $$corpus; \
	  seeds=; [ -d fuzz/corpus/$$name ] && seeds=fuzz/corpus/$$name; \
	  dict=; [ -f fuzz/$$name.dict ] && dict=-dict=fuzz/$$name.dict; \
	  echo "== $$name for $(FUZZ_SECONDS) s"; \
	  $$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/ $$dict $$corpus $$seeds; \
	done

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
