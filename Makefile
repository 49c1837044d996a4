# make run   build and start the program (for now the console demonstration)
# make test  build normally and with AddressSanitizer + UBSan, run every test
BUILD ?= build
ASAN  ?= build-asan
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
CTEST  = ctest --output-on-failure --timeout 600 -j$(JOBS)

.PHONY: all deps build asan test run bench clean

all: build

deps:
	@bash .ci/deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)

asan: deps
	@cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQEL_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN)

# The sanitizer run first, then the normal one, whose summary ends the output.
test: build asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(CTEST) -L sanitize
	cd $(BUILD) && $(CTEST)

run: build
	@$(BUILD)/bin/condemo

clean:
	rm -rf $(BUILD) $(ASAN)
