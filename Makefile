# The two set-up commands: `make run` starts vekmon against the simulated board,
# `make check` builds and runs every test. Both install nothing; they name what is missing.
.PHONY: all build run check asan-check bench fuzz format clean deps

NPROC := $(shell nproc 2>/dev/null || echo 2)

all: build

deps:
	@scripts/check-deps

build/default/build.ninja: CMakeLists.txt CMakePresets.json
	@scripts/check-deps
	cmake --preset default

build: build/default/build.ninja
	@scripts/check-deps
	cmake --build --preset default -j $(NPROC)

run: build
	@mkdir -p build/run
	@if [ -x build/bin/vekmon ]; then cd build/run && exec ../bin/vekmon; \
	else echo "vekmon is not built yet: the monitor terminal is still being written."; \
	     echo "Everything built so far is tested by 'make check'."; fi

check: build
	ctest --preset default

build/asan/build.ninja: CMakeLists.txt CMakePresets.json
	@scripts/check-deps
	cmake --preset asan

asan-check: build/asan/build.ninja
	cmake --build --preset asan -j $(NPROC)
	ctest --preset asan

bench: build
	@for b in build/default/bench/*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true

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
