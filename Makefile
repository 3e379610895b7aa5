# Two entry points: `make run` starts Skein on the bundled gopherhole, `make test` runs the tests
# (and the fuzz targets for a short time).
JOBS ?= $(shell nproc)

.PHONY: deps build test fuzz run bench clean package install mutants

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKEIN_SANITIZE=OFF
	cmake --build build -j$(JOBS)

test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DSKEIN_SANITIZE=ON
	cmake --build build-test -j$(JOBS)
	cd build-test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS) --timeout 300
	JOBS=$(JOBS) bash scripts/check-install.sh build-package
	JOBS=$(JOBS) bash scripts/run-fuzz.sh

# The parsers of outside input under libFuzzer, FUZZ_SECONDS each (see README).
fuzz: deps
	JOBS=$(JOBS) bash scripts/run-fuzz.sh

run: build
	bash scripts/run-demo.sh build/skein

# The Debian package, built without sanitizers: build-package/skein_VERSION_ARCH.deb.
package: deps
	cmake -S . -B build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKEIN_SANITIZE=OFF -DSKEIN_TESTS=OFF -DSKEIN_BENCH=OFF
	cmake --build build-package -j$(JOBS)
	cd build-package && cpack -G DEB

# Installs under PREFIX (default /usr/local): sudo make install
PREFIX ?= /usr/local
install: build
	cmake --install build --prefix $(PREFIX)

# Each fault of tests/mutants/faults.txt in turn, against the tests (see README); fails when one
# survives. MUTANTS_ONLY=TEXT runs only the faults whose entry mentions TEXT.
mutants: deps
	JOBS=$(or $(MUTANTS_JOBS),6) python3 scripts/run-mutants.py $(if $(MUTANTS_ONLY),--only "$(MUTANTS_ONLY)")

bench: build
	bash scripts/run-bench.sh build/skein_bench

clean:
	rm -rf build build-test build-fuzz build-package build-mutants
