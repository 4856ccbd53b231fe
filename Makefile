# Short commands for the two everyday jobs. The test build uses AddressSanitizer
# and UndefinedBehaviorSanitizer and fails on any compiler warning; it compiles
# the benchmarks too, so a warning there fails it as well (they are run from
# the optimised `make bench` build only). The program build is optimised
# without them.
JOBS ?= $(shell nproc)
SRC := $(CURDIR)
export CCACHE_BASEDIR := $(SRC)
export CCACHE_NOHASHDIR := true

.PHONY: test build setup bench clean sample

setup:
	scripts/setup

test: setup
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANTA_SANITIZE=ON -DORVANTA_WERROR=ON \
	  -DORVANTA_BENCH=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

build: setup
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_TESTS=OFF
	cmake --build build/release -j $(JOBS)

# The main job: the sample project analysed unattended, its report delivered
# into the run-time tree; the report's path is printed at the end.
sample: build
	scripts/sample build/release/root

bench: setup
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_BENCH=ON -DORVANTA_TESTS=OFF
	cmake --build build/release -j $(JOBS)

clean:
	rm -rf build

# The libFuzzer targets, built with clang in a tree of their own (see fuzz/README.md).
.PHONY: fuzz
fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORVANTA_FUZZ=ON -DORVANTA_TESTS=OFF
	cmake --build build/fuzz -j $(JOBS)
