# Roamlight: `make test` installs what is missing, configures, builds and runs
# every test; `make run` builds, starts the stand-in web API and the app runner.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: all deps configure build test run bench sanitize clean

all: build

deps:
	@bash scripts/deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The web view's tests need a display: everything runs under one virtual X
# server, which goes when ctest ends.
XVFB_RUN ?= xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp"

# The tests mostly wait (page loads, the stand-in, timers), so twice as many
# run at once as there are cores.
TEST_JOBS ?= $(shell expr $(JOBS) \* 2)

test: build
	cd $(BUILD_DIR) && $(XVFB_RUN) ctest --output-on-failure -j $(TEST_JOBS) --timeout 300

# The stand-in web API on a free loopback port, then the runner against it
# (ARGS go to the runner, STANDIN_ARGS to the stand-in, e.g. "--reset --latency 300").
# HEAVY=1 adds the heavy account (voyager / roamlight) and a library album of
# 5,000 photos, to try the app at scale.
HEAVY ?=
run: build
	@HEAVY="$(HEAVY)" bash tools/roamlight-api/make-run.sh $(BUILD_DIR) "$(STANDIN_ARGS)" $(ARGS)

bench: deps
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRL_BENCH=ON
	cmake --build build-release -j $(JOBS)
	@failed=""; for b in build-release/bench/bench_*; do \
		[ -f $$b ] && [ -x $$b ] || continue; \
		$$b || failed="$$failed $$(basename $$b)"; \
	done; \
	if [ -n "$$failed" ]; then echo "benchmarks that failed:$$failed"; exit 1; fi

# Every test program (SAN_TESTS picks some) built with AddressSanitizer and
# UBSan in a tree of their own and run with leak checks (scripts/sanitize);
# `make test` is not affected.
SAN_BUILD_DIR ?= build-asan
SAN_TESTS ?=

sanitize: deps
	@bash scripts/sanitize $(SAN_BUILD_DIR) $(JOBS) $(SAN_TESTS)

clean:
	rm -rf $(BUILD_DIR) build-release
