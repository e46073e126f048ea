# The two commands: `make run` builds and starts the game, `make test` builds
# and runs every test, then runs them again under ASan + UBSan.
JOBS := $(shell nproc)
# `make install PREFIX=...`: where the game goes.
PREFIX ?= /usr/local
# No "Entering directory" lines, here or in cmake's own make.
MAKEFLAGS += --no-print-directory

.PHONY: run test core-check deps configure build build-asan bench robustness scenarios-regenerate \
	pictures format install uninstall deb deps-run deps-web deps-windows deps-deb deps-board deps-test \
	release deps-release

# The game and its small replay tool: no test or benchmark is built before the
# window appears.
run: deps-run configure
	cmake --build build -j $(JOBS) --target hekiraplane hekiraplane-replay
	./build/hekiraplane

# scripts/run-tests: short progress, each failure with its output, a summary
# naming what failed and why anything was skipped.
test: deps-test core-check build build-asan
	@scripts/run-tests build -j $(JOBS)
	@scripts/run-tests build-asan -j $(JOBS) --label-exclude window

# The game core stays free of SDL: only the hosts and the painting code may use it.
core-check:
	@! grep -nE '#[[:space:]]*include[[:space:]]*[<"]SDL' -r shell course scenes render platform/canvas* \
	  || { echo "the game core includes SDL"; exit 1; }

# Each target installs what it needs and no more (scripts/install-deps names
# every list); make test installs them all.
deps: deps-test
deps-run deps-web deps-windows deps-deb deps-board deps-release deps-test:
	@scripts/install-deps $(@:deps-%=%)

configure:
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# The compiler's lines go to build/build.log (build-asan/build.log); the
# terminal sees them when the build fails.
build: configure
	@scripts/build build -j $(JOBS)

# The game and the replay tool (stripped), the desktop entry, the icons, the
# manual pages and the copyright file. The list of what went where is kept
# under the prefix itself, so `make uninstall PREFIX=...` needs no build.
INSTALL_TARGETS := hekiraplane hekiraplane-replay hekiraplane-icons hekiraplane-man \
	hekiraplane-changelog

install: deps-run configure
	@scripts/build build -j $(JOBS) --target $(INSTALL_TARGETS)
	scripts/install build "$(PREFIX)"

uninstall:
	@scripts/uninstall "$(PREFIX)"

# The Debian package, in the top folder: apt install ./hekiraplane_1.0-1_amd64.deb
deb: deps-deb configure
	@scripts/build build -j $(JOBS) --target $(INSTALL_TARGETS)
	@rm -f build/package/*.deb
	@cpack --config build/CPackConfig.cmake -B build/package >build/package.log 2>&1 \
	  || { cat build/package.log; echo "deb: cpack failed (its output above, in build/package.log)" >&2; exit 1; }
	@cp build/package/hekiraplane_*.deb .
	@ls -l hekiraplane_*.deb

build-asan:
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHEKIRA_SANITIZE=ON >/dev/null
	@scripts/build build-asan -j $(JOBS)

bench: deps-test build
	tests/window/with-xvfb bench/run build

# The long robustness run under ASan + UBSan: 10 million ticks of random play,
# shared among the cores, each share from a seed of its own.
ROBUSTNESS_TICKS := 10000000
robustness: deps-test build-asan
	seq $(JOBS) | xargs -P $(JOBS) -I{} build-asan/robustness \
	  --ticks $$(( ($(ROBUSTNESS_TICKS) + $(JOBS) - 1) / $(JOBS) )) --seed {}

# Writes the expected traces anew from the current game; read the diff before committing.
scenarios-regenerate: build
	tests/scenarios/run --regenerate build/hekiraplane-replay

# The README's pictures in docs/, drawn by the replay tool from a fixed seed and key script.
pictures: deps-test configure
	cmake --build build -j $(JOBS) --target hekiraplane-replay
	scripts/pictures build/hekiraplane-replay

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# The web page: make web, make run-web; make test checks it too.
include web/web.mk
test: web

# The game as a native Windows program, cross-built with MinGW-w64 into
# build-windows/: hekiraplane.exe, hekiraplane-replay.exe and the players' zip
# hekiraplane-1.0-windows-x86_64.zip. make test runs them under Wine.
.PHONY: windows
# The programs' icon is drawn by a tool of the Linux build.
windows: deps-windows configure
	@scripts/build build -j $(JOBS) --target hekira-make-icons
	@cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=win/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DHEKIRA_MAKE_ICONS=$(CURDIR)/build/desktop/hekira-make-icons >/dev/null
	@scripts/build build-windows -j $(JOBS)
test: windows
bench: windows

# Every download and the page, built from the commit into dist/ with their
# checksums, the same byte for byte when built again (scripts/release).
# SITE_URL=https://.../ is where the page is published.
release: deps-release
	@scripts/release "$(SITE_URL)"
