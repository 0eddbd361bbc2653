# Roamlight: `make test` installs what is missing, configures, builds and runs
# every test; `make run` builds and starts the app runner.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: all deps configure build test run bench clean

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

test: build
	cd $(BUILD_DIR) && $(XVFB_RUN) ctest --output-on-failure -j $(JOBS) --timeout 300

run: build
	@if [ -x $(BUILD_DIR)/tools/roamlight ]; then \
	  $(BUILD_DIR)/tools/roamlight $(ARGS); \
	else \
	  echo "Everything is built. The app runner (tools/roamlight) arrives with the launch sequence."; \
	fi

bench: deps
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build-release -j $(JOBS)
	@for b in build-release/bench/bench_*; do [ -x $$b ] && $$b; done

clean:
	rm -rf $(BUILD_DIR) build-release
