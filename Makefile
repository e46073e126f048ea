# The two commands: `make run` builds and starts the game, `make test` builds
# and runs every test, then runs them again under ASan + UBSan.
JOBS := $(shell nproc)
# `make install PREFIX=...`: where the game goes.
PREFIX ?= /usr/local
# No "Entering directory" lines, here or in cmake's own make.
MAKEFLAGS += --no-print-directory

.PHONY: run test core-check deps configure build build-asan bench robustness scenarios-regenerate \
	pictures format install uninstall

# The game alone: no test or benchmark is built before the window appears.
run: deps configure
	cmake --build build -j $(JOBS) --target hekiraplane
	./build/hekiraplane

test: deps core-check build build-asan
	ctest --test-dir build --output-on-failure -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) --label-exclude window

# The game core stays free of SDL: only the hosts and the painting code may use it.
core-check:
	@! grep -nE '#[[:space:]]*include[[:space:]]*[<"]SDL' -r shell course scenes render platform/canvas* \
	  || { echo "the game core includes SDL"; exit 1; }

deps:
	@scripts/install-deps

configure:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	cmake --build build -j $(JOBS)

# The game, its desktop entry and its icons. The tests install into temporary
# prefixes and so rewrite cmake's install_manifest.txt: what this put in
# place is kept apart, for uninstall.
INSTALLED := build/installed-files.txt

install: deps configure
	cmake --build build -j $(JOBS) --target hekiraplane hekiraplane-icons
	cmake --install build --prefix "$(PREFIX)"
	cp build/install_manifest.txt $(INSTALLED)

uninstall:
	@test -f $(INSTALLED) || { echo "uninstall: no $(INSTALLED); nothing was installed with make install" >&2; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do \
	  rm -f -- "$$file" || exit 1; echo "removed $$file"; \
	done <$(INSTALLED)
	@rm -f $(INSTALLED)

build-asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHEKIRA_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)

bench: deps build
	tests/window/with-xvfb bench/run build

# The long robustness run under ASan + UBSan: 10 million ticks of random play,
# shared among the cores, each share from a seed of its own.
ROBUSTNESS_TICKS := 10000000
robustness: deps build-asan
	seq $(JOBS) | xargs -P $(JOBS) -I{} build-asan/robustness \
	  --ticks $$(( ($(ROBUSTNESS_TICKS) + $(JOBS) - 1) / $(JOBS) )) --seed {}

# Writes the expected traces anew from the current game; read the diff before committing.
scenarios-regenerate: build
	tests/scenarios/run --regenerate build/hekiraplane-replay

# The README's pictures in docs/, drawn by the replay tool from a fixed seed and key script.
pictures: deps configure
	cmake --build build -j $(JOBS) --target hekiraplane-replay
	scripts/pictures build/hekiraplane-replay

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
