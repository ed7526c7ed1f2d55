# make run: build and start korvandel in this terminal.
# make test: build and run every test.
# make web: build the web page (build-web/site); make serve-web: serve it on localhost.
# make test-web: the page's tests in headless Chromium.
# make install (PREFIX, DESTDIR), make uninstall, make package (the Debian packages): see the README.
# make fuzz: build a libFuzzer harness with clang and run it (FUZZER, FUZZ_SECONDS).
BUILD ?= build
CMAKE_FLAGS ?=
QUICK ?= 0
PREFIX ?= /usr/local
ARGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

WEB_BUILD ?= build-web
WEB_PORT ?= 8080
# Debian's emscripten runs on the system's Python and finds its JavaScript
# modules under /usr/share/nodejs whichever Node.js runs it.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3

FUZZ_BUILD ?= build-fuzz
FUZZER ?= key_decoder_fuzz
FUZZ_SECONDS ?= 60

.PHONY: all program run test bench fuzz deps clean web serve-web test-web install uninstall package check-package

# Everything: the programs, the tests and the benchmarks.
all: deps
	@cmake -S . -B $(BUILD) -DKORVANDEL_TESTS=ON -DKORVANDEL_BENCHMARKS=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

deps:
	@./tools/ensure-deps

# The programs alone, with only what they need installed. A build folder
# made here leaves the tests and benchmarks off; one that has them keeps them.
NO_PNG = $(if $(findstring KORVANDEL_PNG=OFF,$(CMAKE_FLAGS)),--no-png)
PROGRAM_FLAGS = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DKORVANDEL_TESTS=OFF -DKORVANDEL_BENCHMARKS=OFF)
program:
	@./tools/ensure-deps --program $(NO_PNG)
	@cmake -S . -B $(BUILD) $(PROGRAM_FLAGS) $(CMAKE_FLAGS) >/dev/null

# 255 is korvandel's status after Esc, its normal way out.
run: program
	@cmake --build $(BUILD) -j $(JOBS) --target korvandel
	@$(BUILD)/host/korvandel $(ARGS); status=$$?; [ $$status -eq 255 ] || exit $$status

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every benchmark, one table; QUICK=1 runs each once, briefly.
bench: all
	@QUICK=$(QUICK) ./bench/run-benchmarks $(BUILD)

# The page takes the document, the frame and the font from the native build.
web: all
	@./tools/ensure-deps --web
	@$(EMSCRIPTEN_ENV) emcmake cmake -S host/web -B $(WEB_BUILD) -DKORVANDEL_NATIVE_BUILD=$(abspath $(BUILD)) $(CMAKE_FLAGS) >/dev/null
	@$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "the page is in $(WEB_BUILD)/site"

# The browser tests' client comes from npm, as package-lock.json pins it.
test-web: web
	@[ tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ] || \
	  (cd tests/web && npm ci --no-audit --no-fund)
	@node tests/web/page_test.js $(WEB_BUILD)/site $(BUILD)/host/korvandel-sim $(BUILD)/host/raster_frames $(BUILD)/host/korvandel

serve-web: web
	@echo "korvandel on http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops the server)"
	@cd $(WEB_BUILD)/site && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# make install PREFIX=/usr DESTDIR=/tmp/stage: the programs, manual pages and documents.
install: program
	@cmake --build $(BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# make uninstall PREFIX=... DESTDIR=...: removes what make install wrote there.
uninstall:
	@DESTDIR="$(DESTDIR)" ./tools/uninstall $(BUILD) "$(PREFIX)"

# make package: the Debian packages, built by dpkg-buildpackage from a copy
# of the tree, in $(BUILD)/debian. NOCHECK=1 (or KORVANDEL_TESTS=OFF in
# CMAKE_FLAGS) leaves the tests out of the build and their packages out of
# what is installed for it; the package always has the PNG export.
NOCHECK ?= $(if $(findstring KORVANDEL_TESTS=OFF,$(CMAKE_FLAGS)),1,0)
package:
	@./tools/ensure-deps --package $(if $(filter 1,$(NOCHECK)),--no-check)
	@JOBS=$(JOBS) ./tools/build-package $(BUILD)/debian $(if $(filter 1,$(NOCHECK)),nocheck)

# The package built twice (without its tests, which make test runs) and
# compared, lintian, and the autopkgtest tests (as root: they install it).
check-package: deps
	@sh tests/package/check_package.sh

# Found inputs stay in $(FUZZ_BUILD)/corpus/$(FUZZER); seeds, if any, in tests/fuzz/.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DKORVANDEL_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZER)
	@mkdir -p $(FUZZ_BUILD)/corpus/$(FUZZER)
	$(FUZZ_BUILD)/tests/fuzz/$(FUZZER) -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  $(FUZZ_BUILD)/corpus/$(FUZZER) $(wildcard tests/fuzz/$(FUZZER:_fuzz=_corpus))

clean:
	rm -rf $(BUILD) $(WEB_BUILD) $(FUZZ_BUILD)
