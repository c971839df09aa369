BUILD ?= build
JOBS ?= $(shell nproc)
ARGS ?=
FUZZ_SECONDS ?= 600

.PHONY: run test build configure setup screenshots fuzz sanitize

setup:
	scripts/setup

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/app/brivane $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# Every test again, the whole tree built with AddressSanitizer and UBSan (build-sanitize).
sanitize: setup
	JOBS=$(JOBS) scripts/sanitize

# Every fuzz target under libFuzzer, FUZZ_SECONDS each (build-fuzz); clang.
fuzz:
	scripts/setup --fuzz
	JOBS=$(JOBS) scripts/fuzz $(FUZZ_SECONDS)

# The README's pictures of the app, drawn again from a fresh start.
screenshots: build
	scripts/screenshots $(BUILD)
