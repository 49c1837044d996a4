# make run    build QEL and start it on the demo catalogue (built when missing)
# make run-loans  build the loans programs and start JOX on the loans demo pair
# make programs   build every program (and the help files they ship) into
#             $(BUILD)/bin: those make run builds and all the others the
#             manuals in docs/ use
# make test   build normally and with AddressSanitizer + UBSan, run the tests
#             (with the benchmarks' smoke runs where they are configured)
# make bench  build the benchmarks and run each; a table of their ratios ends it
# Each installs first what it needs (.ci/deps run|test|bench).
BUILD ?= build
ASAN  ?= build-asan
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
# make run builds QEL, the demo catalogue's builder and the print programs
# its print scripts run, and starts QEL on the catalogue in $(DEMO) (built
# there when missing; delete it to start again).
DEMO = $(BUILD)/demo
# make run-loans builds JOX, JOXADM, LAX and the loans demo's builder, and
# starts JOX on the demo pair in $(LOANS_DEMO) (built there when missing;
# delete it to start again).
LOANS_DEMO = $(BUILD)/demo-loans
CONFIGURE = cmake -S . -G Ninja
# The normal build takes the benchmarks, and the tests their smoke runs, when
# Google Benchmark and SQLite are there (QEL_BENCH AUTO); BENCH=ON insists on
# them, as CI (CI=true) does, so that a benchmark that no longer links or
# runs fails there.
BENCH ?= $(if $(filter true,$(CI)),ON)
CTEST = ctest --output-on-failure --timeout 1200
# The tests wait for the disk (every save syncs its journal) and for the
# programs they start: more run at once than there are processors, the
# normal build's tests a quarter faster on two, the sanitizer build's a
# little.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
SAN_JOBS ?= $(shell echo $$(( $(JOBS) + 1 )))

.PHONY: all build asan test run run-loans programs bench clean

all: build

# Only what running needs: the tests and benchmarks are configured when
# their libraries are there, and only the program is built.
run:
	@bash .ci/deps run
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target QEL qeldemo HOLT QELD FALM KRUP
	@sh programs/qel/demo/run.sh $(BUILD)/bin $(DEMO)

run-loans:
	@bash .ci/deps run
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target JOX JOXADM LAX joxdemo
	@sh loans/demo/run.sh $(BUILD)/bin $(LOANS_DEMO)

# Every program, as make run builds QEL (the tests and benchmarks are not
# built); they land in $(BUILD)/bin, their help files beside them.
programs:
	@bash .ci/deps run
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target programs
	@echo "Programy: $(BUILD)/bin"

# The tested build keeps RelWithDebInfo's -O2 (the code under test is the
# code shipped) with line tables only (-g1, as the sanitizer build has):
# stack traces and nm -l (the hooks' test) need no more, and full debug
# information made compiling its libraries and programs a quarter slower
# and their objects four times the size for every link of them.
TESTED_FLAGS = -O2 -g1 -DNDEBUG

build:
	@bash .ci/deps test
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_TESTS=ON $(if $(BENCH),-DQEL_BENCH=$(BENCH)) \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(TESTED_FLAGS)" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(TESTED_FLAGS)" >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The sanitizer build's end-to-end tests are the normal build's executables
# run against its own programs (QEL_E2E_FROM): the normal build comes first.
asan: build
	@bash .ci/deps test
	@$(CONFIGURE) -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DQEL_SANITIZE=ON -DQEL_TESTS=ON "-DQEL_E2E_FROM=$(abspath $(BUILD))" >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)

# The sanitizer run first (the tests labelled sanitize), then the normal one
# (every test but those labelled long, the benchmarks' smoke runs among
# them), whose summary ends the output.  The long ones: ctest -L long.
test: build asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(CTEST) -j$(SAN_JOBS) -L sanitize
	cd $(BUILD) && $(CTEST) -j$(TEST_JOBS) -LE long

bench:
	@bash .ci/deps bench
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target bench

clean:
	rm -rf $(BUILD) $(ASAN)
