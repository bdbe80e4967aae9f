# Kestrix: `make` builds, `make run [ARCHIVE=path]` starts the program, `make test` runs every test.
JOBS     ?= $(shell nproc)
BUILD    ?= build
TESTDIR  ?= build-test
ARCHIVE  ?= $(CURDIR)/samples/sample.zip

.PHONY: all build run test setup bench fuzz clean

all: build

setup:
	@scripts/setup

build: setup
	cmake -S . -B $(BUILD) -DKX_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: setup build
	@if [ -x $(BUILD)/bin/kx52 ]; then \
	  exec $(BUILD)/bin/kx52 "$(ARCHIVE)"; \
	else \
	  echo "The Kestrix frame is not built yet: starting the platform demonstration window."; \
	  exec $(BUILD)/bin/kxdemo; \
	fi

test: setup
	cmake -S . -B $(TESTDIR) -DKX_SANITIZE=ON -DKX_TESTS=ON >/dev/null
	cmake --build $(TESTDIR) -j $(JOBS)
	cd $(TESTDIR) && xvfb-run -a -s "-screen 0 1280x1024x24" \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

bench: setup
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKX_TESTS=OFF -DKX_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	cmake --build build-bench --target run-bench

fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKX_TESTS=OFF -DKX_FUZZ=ON >/dev/null
	cmake --build build-fuzz -j $(JOBS)

clean:
	rm -rf $(BUILD) $(TESTDIR) build-bench build-fuzz
