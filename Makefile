# make run   build QEL and start it on the demo catalogue (built when missing)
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
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(CTEST) -LE terminal
	cd $(BUILD) && $(CTEST)

run:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) --target QEL qeldemo
	@$(BUILD)/bin/qeldemo $(BUILD)/demo && cd $(BUILD)/demo && ../bin/QEL bazospis

clean:
	rm -rf $(BUILD) $(ASAN)
