# The two commands: `make run` builds and starts the game, `make test` builds
# and runs every test, then runs them again under ASan + UBSan.
JOBS := $(shell nproc)

.PHONY: run test deps build build-asan bench scenarios-regenerate format

run: deps build
	./build/hekiraplane

test: deps build build-asan
	ctest --test-dir build --output-on-failure -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) --label-exclude window

deps:
	@scripts/install-deps

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j $(JOBS)

build-asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHEKIRA_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)

bench: deps build
	tests/window/with-xvfb sh -c 'for b in build/bench_*; do "$$b"; done'

# Writes the expected traces anew from the current game; read the diff before committing.
scenarios-regenerate: build
	tests/scenarios/run --regenerate build/hekiraplane-replay

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
