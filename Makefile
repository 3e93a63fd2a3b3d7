# The two ways in: `make run` starts the intro, `make test` builds and runs every test: the
# suite, the suite under the sanitizers, each fuzz target for FUZZ_SECONDS, and the web page
# in headless Chromium.
# Each installs the Debian packages it lacks, then configures and builds from scratch.
# The parts on their own: `make test-suite` (PRESET's suite), `make test-asan`, `make fuzz`,
# `make test-web`.
# `make web` builds the web page into build/web/site/ (serve it with any static file server).

PRESET   ?= default
BUILD    := build/$(PRESET)
JOBS     ?= $(shell nproc)
PACKAGES := cmake make g++ pkg-config googletest libgtest-dev libbenchmark-dev libfmt-dev \
            libcli11-dev liblodepng-dev libstb-dev libjpeg62-turbo-dev libwebp-dev libzip-dev \
            console-data imagemagick python3-pil netpbm unzip \
            clang-14 libclang-rt-14-dev libsdl2-dev libgif-dev xvfb xdotool ffmpeg \
            g++-multilib dosbox qemu-system-x86 libunicorn-dev \
            desktop-file-utils appstream lintian groff-base mandoc dpkg-dev file clang-format-14 \
            emscripten node-acorn chromium python3 retroarch dbus-daemon
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# The fuzz targets build with clang in a tree of their own; the rest of the build stays g++.
FUZZ_BUILD   := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_WORKERS ?= 1

PREFIX   ?= /usr/local

# The web page: the default preset's data files and KAAX.COM, then the web preset around them.
NATIVE_BUILD := build/default
WEB_BUILD    := build/web

.PHONY: all deps configure build run test test-suite test-asan fuzz-build fuzz bench dos-figures qemu-figures soak \
        clean install uninstall package web test-web web-figures scaler-timing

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

test: test-suite test-asan fuzz test-web

test-suite: build
	ctest --preset $(PRESET) -j $(JOBS)

test-asan:
	$(MAKE) test-suite PRESET=asan

fuzz-build: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKAAX_SANITIZE=ON -DKAAX_FUZZ=ON -DKAAX_TESTS=OFF -DKAAX_BENCHMARKS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kaax_fuzzers

# Every target for FUZZ_SECONDS (in FUZZ_WORKERS processes at once); a finding fails the run.
fuzz: fuzz-build
	fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_WORKERS)

# The site takes kaax.dat, kaax.ovr, KAAX.COM and kaax.img from the native build, so only those are built
# there; the web preset builds the page itself.
web: deps
	cmake --preset default
	cmake --build $(NATIVE_BUILD) -j $(JOBS) --target kaax_data_files kaax_com kaax_boot_image
	cmake --preset web
	cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The page is in $(WEB_BUILD)/site/: python3 -m http.server -d $(WEB_BUILD)/site"

# The page in headless Chromium, held to the native kaax and kaaxtool (a minute or two).
test-web: web
	cmake --build $(NATIVE_BUILD) -j $(JOBS) --target kaax kaaxtool kaax_check_com
	ctest --preset web

# The page's sizes, time to first frame, cost of an emulated frame, CPU and frame rate in Chromium;
# AGAINST=OTHER_SITE measures another build's CPU in alternating runs, SCREENSHOT=FILE.png also
# saves the page as a visitor sees it.
web-figures: web
	tests/web/page_figures.py --site $(WEB_BUILD)/site $(if $(AGAINST),--against $(AGAINST)) \
	  $(if $(SCREENSHOT),--screenshot $(SCREENSHOT))

bench: build
	$(BUILD)/bench/kaax_bench

# The scaler's draws of the show into the page's canvas, natively and as the page's WebAssembly
# under Node: the time a draw and a digest of the output, which the two must share.
scaler-timing: build
	cmake --preset web
	cmake --build $(WEB_BUILD) -j $(JOBS) --target scaler_timing
	$(BUILD)/bench/scaler_timing/scaler_timing $(BUILD)
	node --no-experimental-fetch $(WEB_BUILD)/bench/scaler_timing/scaler_timing.js $(BUILD)

# KAAX.COM's speed in DOSBox: instructions per latch copy, missed retraces at DOSBox's default
# and at cycles=fixed 1800, a frame's loops and the time to the frame loop, and the lowest fixed
# setting without a miss in DOSBox and on the emulated PC (ten minutes or so).
dos-figures: build
	bench/dos_figures.sh $(BUILD) --lowest

# The boot floppy in QEMU: its used size, the time to the first pass and the passes a second
# under QEMU's toggled and precise retrace (half a minute).
qemu-figures: build
	bench/qemu_figures.py $(BUILD)

# A million frames of the whole show with its drift and growth checks: frames per second, memory.
soak: build
	$(BUILD)/bench/kaax_soak

# `make install` (PREFIX=/usr/local, DESTDIR= for a staged install); `make uninstall` with the
# same PREFIX and DESTDIR removes what that install wrote, where it wrote it; `make package`
# makes the .deb in the build folder.
# Installing takes a finished build, so `sudo make install` builds nothing as root. Each install
# keeps the list of the files it wrote, DESTDIR included, under the build folder's installs/,
# named by where it went: a staged install and the live one are told apart.
INSTALL_ROOT     := $(abspath $(DESTDIR))
INSTALL_PREFIX   := $(abspath $(PREFIX))
INSTALLED_AT      = $(INSTALL_ROOT)$(INSTALL_PREFIX)
INSTALL_MANIFEST  = $(BUILD)/installs/$(shell printf '%s' "$(INSTALLED_AT)" | md5sum | cut -c1-16).txt

install:
	@test -f $(BUILD)/CMakeCache.txt || { echo "Nothing built in $(BUILD) yet: run make first"; exit 1; }
	DESTDIR="$(INSTALL_ROOT)" cmake --install $(BUILD) --prefix "$(INSTALL_PREFIX)"
	@mkdir -p $(BUILD)/installs
	@awk -v root="$(INSTALL_ROOT)" '{ print root $$0 }' $(BUILD)/install_manifest.txt > $(INSTALL_MANIFEST)
	@echo "Installed in $(INSTALLED_AT); make uninstall$(if $(DESTDIR), DESTDIR=$(INSTALL_ROOT)) PREFIX=$(PREFIX) removes it"

# kaax's own folders go too once empty; the shared ones (bin, share/man, ...) stay.
uninstall:
	@test -f $(INSTALL_MANIFEST) || { echo "Nothing installed in $(INSTALLED_AT) from $(BUILD)"; exit 1; }
	xargs -d '\n' rm -f -- < $(INSTALL_MANIFEST)
	@rmdir --ignore-fail-on-non-empty -- "$(INSTALLED_AT)/share/kaax" "$(INSTALLED_AT)/share/doc/kaax" 2>/dev/null || true
	@rm -f $(INSTALL_MANIFEST)
	@echo "Removed the install in $(INSTALLED_AT)"

package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf build
