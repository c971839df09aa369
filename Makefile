BUILD ?= build
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: run test build configure setup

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
