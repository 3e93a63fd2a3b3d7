# The two ways in: `make run` starts the intro, `make test` builds and runs every test.
# Each installs the Debian packages it lacks, then configures and builds from scratch.

PRESET   ?= default
BUILD    := build/$(PRESET)
JOBS     ?= $(shell nproc)
PACKAGES := cmake make g++ pkg-config googletest libgtest-dev libbenchmark-dev libfmt-dev \
            libcli11-dev liblodepng-dev console-data imagemagick python3-pil netpbm
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test test-asan bench clean

all: build

# Installs only what is missing, so a prepared machine starts at once.
deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD) && ./src/host/kaax $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

test-asan:
	$(MAKE) test PRESET=asan

bench: build
	$(BUILD)/bench/kaax_bench

clean:
	rm -rf build
