# make run: build and start korvandel in this terminal.
# make test: build and run every test.
BUILD ?= build
CMAKE_FLAGS ?=
QUICK ?= 0
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test bench deps clean

all: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

deps:
	@./tools/ensure-deps

# 255 is korvandel's status after Esc, its normal way out.
run: all
	@$(BUILD)/host/korvandel; status=$$?; [ $$status -eq 255 ] || exit $$status

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every benchmark, one table; QUICK=1 runs each once, briefly.
bench: all
	@QUICK=$(QUICK) ./bench/run-benchmarks $(BUILD)

clean:
	rm -rf $(BUILD)
