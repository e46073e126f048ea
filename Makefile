# The two commands: `make run` builds and starts the game, `make test` builds
# and runs every test, then runs them again under ASan + UBSan.
JOBS := $(shell nproc)

.PHONY: run test core-check deps build build-asan bench scenarios-regenerate format

run: deps build
	./build/hekiraplane

test: deps core-check build build-asan
	ctest --test-dir build --output-on-failure -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) --label-exclude window

# The game core stays free of SDL: only the hosts and the painting code may use it.
core-check:
	@! grep -nE '#[[:space:]]*include[[:space:]]*[<"]SDL' -r shell course scenes render platform/canvas.* \
	  || { echo "the game core includes SDL"; exit 1; }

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
