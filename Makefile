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

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
