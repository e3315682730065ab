# make demo   - install what is missing, build the plug-in and corvale-host, run the main job through them
# make test   - install what is missing, build Release, ASan+UBSan and TSan, run all tests
# make bench  - install what is missing, build Release, run the benchmarks
# make sessions - one long random host session (SESSION_STEPS, SESSION_SEED to replay)
# make fuzz   - install what is missing, build the fuzz targets (clang-14,
#               ASan+UBSan) and run each for FUZZ_SECONDS (default 60) on
#               FUZZ_JOBS processes (default: every core)
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
BUILD := build
# These builds treat a warning in our own code as an error.
CMAKE_CONFIGURE = cmake -S . -B $(BUILD)/$(1) -DCMAKE_BUILD_TYPE=$(2) -DCORVALE_SANITIZER=$(3) \
  -DCORVALE_WERROR=ON > /dev/null
# A selection of tests that matches none (a renamed suite, a lost label) fails.
CTEST = ctest --test-dir $(BUILD)/$(1) --output-on-failure --no-tests=error -j $(JOBS) $(2)
# Window tests need a display; a virtual one is used when there is none.
# It must not reset when its last client leaves: tests run in parallel, and a
# test that connects while the server resets is refused.
XVFB := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")

FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(shell nproc)

.PHONY: all deps demo test test-release test-asan test-tsan test-fuzz fuzz fuzz-build bench bench-smoke sessions clean

all: demo

deps:
	@tools/install-deps

$(BUILD)/release/.configured: CMakeLists.txt Makefile | deps
	$(call CMAKE_CONFIGURE,release,Release,)
	@touch $@

$(BUILD)/asan/.configured: CMakeLists.txt Makefile | deps
	$(call CMAKE_CONFIGURE,asan,RelWithDebInfo,address)
	@touch $@

$(BUILD)/tsan/.configured: CMakeLists.txt Makefile | deps
	$(call CMAKE_CONFIGURE,tsan,RelWithDebInfo,thread)
	@touch $@

$(BUILD)/fuzz/.configured: CMakeLists.txt Makefile | deps
	$(call CMAKE_CONFIGURE,fuzz,RelWithDebInfo,address) -DCORVALE_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
	@touch $@

# The plug-in library, the command-line host, and the demo's own steps.
demo: deps $(BUILD)/release/.configured
	cmake --build $(BUILD)/release -j $(JOBS) --target corvale_plugin corvale-host corvale_demo
	tools/demo/run-demo $(BUILD)/release $(BUILD)/demo

test: test-release test-asan test-tsan test-fuzz bench-smoke

# Here a window test that cannot open the display fails; a plain ctest skips it.
test-release test-asan test-tsan sessions: export CORVALE_REQUIRE_DISPLAY = 1

test-release: deps $(BUILD)/release/.configured
	cmake --build $(BUILD)/release -j $(JOBS)
	$(XVFB) $(call CTEST,release,)

test-asan: deps $(BUILD)/asan/.configured
	cmake --build $(BUILD)/asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(XVFB) $(call CTEST,asan,)

# ThreadSanitizer runs the tests labelled "concurrency". Every program is
# built, so that no list here has to follow the labels: a suite's tests are
# known to CTest only once its program is built, and one left unbuilt would
# silently drop out of the selection.
test-tsan: deps $(BUILD)/tsan/.configured
	cmake --build $(BUILD)/tsan -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  $(XVFB) $(call CTEST,tsan,-L concurrency)

# The fuzz targets only: a short run of each on its seed corpus (label "fuzz").
fuzz-build: deps $(BUILD)/fuzz/.configured
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target corvale_fuzzers

test-fuzz: fuzz-build
	$(call CTEST,fuzz,-L fuzz)

# Each target in turn for FUZZ_SECONDS on FUZZ_JOBS processes (libFuzzer's
# fork mode); what a run finds stays under $(BUILD)/fuzz/runs/<target>/
# (corpus/, artifacts/, and the run's log and summary). The summaries of all
# targets follow the last run; any target that failed fails the whole.
fuzz: fuzz-build
	@failed=; while read -r name exe corpus dict flags; do \
	  echo "== $$name ($(FUZZ_SECONDS) s, $(FUZZ_JOBS) processes)"; \
	  tests/fuzz/run-fuzzer.sh "$$exe" "$$corpus" "$$dict" $(BUILD)/fuzz/runs/$$name $(FUZZ_SECONDS) \
	    $$flags -fork=$(FUZZ_JOBS) || failed="$$failed $$name"; \
	done < $(BUILD)/fuzz/tests/fuzz/fuzzers.txt; \
	echo "== summary"; \
	while read -r name rest; do \
	  cat $(BUILD)/fuzz/runs/$$name/summary.txt 2>/dev/null || echo "$$name: no figures"; \
	done < $(BUILD)/fuzz/tests/fuzz/fuzzers.txt; \
	if [ -n "$$failed" ]; then echo "failed:$$failed (inputs in $(BUILD)/fuzz/runs/<target>/artifacts/)"; exit 1; fi

bench: deps $(BUILD)/release/.configured
	cmake --build $(BUILD)/release -j $(JOBS) --target corvale_bench
	$(BUILD)/release/bench/corvale_bench

# A short run that only shows the benchmarks still work; no thresholds.
bench-smoke: deps $(BUILD)/release/.configured
	cmake --build $(BUILD)/release -j $(JOBS) --target corvale_bench
	$(BUILD)/release/bench/corvale_bench --benchmark_min_time=0.01

# A long random host session against the real plug-in, the window included;
# a new seed each time unless SESSION_SEED gives the one to replay.
SESSION_STEPS ?= 200000
sessions: deps $(BUILD)/release/.configured
	cmake --build $(BUILD)/release -j $(JOBS) --target corvale_plugin_tests
	CORVALE_SESSION_STEPS=$(SESSION_STEPS) $(if $(SESSION_SEED),CORVALE_SESSION_SEED=$(SESSION_SEED)) \
	  $(XVFB) $(BUILD)/release/tests/plugin/corvale_plugin_tests --gtest_filter='RandomSession.*'

clean:
	rm -rf $(BUILD)
