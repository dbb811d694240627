# A thin driver for CMake and Ninja. Each goal first installs the Debian packages that are missing.
#   make demo    build, make docs/manual.txt into $(BUILD_DIR)/MANUAL.EXE, describe it and show it
#   make test    build and run every test, and again with AddressSanitizer and UBSan
#   make bench   build and run the benchmarks in bench/
#   make fuzz    run each fuzz target for FUZZ_SECONDS (default 60) in a clang build, one worker a core
#   make fuzz-night  run each fuzz target until it has made ten million executions
#   make install build lectern and install it (stripped), its man page, the manual and its bash
#                completion under PREFIX (default /usr/local), below DESTDIR when that is set
#   make uninstall  remove what make install put, with the same PREFIX and DESTDIR
#   make mutants put each hand-made fault of tools/mutants.txt into a copy and run the quick suites
#   make clean   remove the build directories

BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= 500
FUZZ_NIGHT_EXECUTIONS ?= 10000000
MUTANTS_DIR ?= build-mutants
MUTANT_JOBS ?= 2
PACKAGES := g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libncurses-dev libunicorn-dev dosbox tmux \
    clang libclang-rt-14-dev zlib1g-dev libpng-dev console-setup-linux emscripten node-acorn chromium \
    nlohmann-json3-dev python3 man-db bsdextrautils libuchardet-dev clang-format
SUDO := $(if $(filter 0,$(shell id -u)),,sudo)
JOBS := $(shell nproc 2>/dev/null || echo 2)
FUZZ_WORKERS ?= $(JOBS)
LECTERN := $(BUILD_DIR)/lectern
PREFIX ?= /usr/local

# make test builds as CI does, with warnings as errors; the other goals keep a build directory's
# setting (warnings, unless make test has built there).
test: WARNINGS_AS_ERRORS := ON

# What make demo needs; make test builds everything.
DEMO_TARGETS := lectern

.PHONY: demo test bench fuzz fuzz-night install uninstall mutants clean packages configure configure-sanitize configure-fuzz \
    build build-sanitize

# dpkg -s also knows packages that were removed and left their configuration: only "install ok
# installed" counts. apt-get update runs once, and only when something is to be installed.
packages:
	@missing=""; \
	for package in $(PACKAGES); do \
	    dpkg -s $$package 2>/dev/null | grep -q '^Status: install ok installed' || missing="$$missing $$package"; \
	done; \
	if [ -n "$$missing" ]; then \
	    echo "Installing:$$missing"; \
	    $(SUDO) apt-get update && \
	    $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

# A build directory is configured once; when the goal asks for warnings as errors, a directory
# configured before without them is switched over.
define configure-dir
	@test -f $(1)/build.ninja || $(3) cmake -S . -B $(1) -G Ninja $(2)
	$(if $(WARNINGS_AS_ERRORS),@grep -q '^LECTERN_WARNINGS_AS_ERRORS:BOOL=ON$$' $(1)/CMakeCache.txt || \
	    cmake -S . -B $(1) -DLECTERN_WARNINGS_AS_ERRORS=ON >/dev/null)
endef

configure: packages
	$(call configure-dir,$(BUILD_DIR),-DCMAKE_BUILD_TYPE=RelWithDebInfo)

configure-sanitize: packages
	$(call configure-dir,$(SANITIZE_DIR),-DCMAKE_BUILD_TYPE=Debug -DLECTERN_SANITIZE=ON)

configure-fuzz: packages
	$(call configure-dir,$(FUZZ_DIR),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLECTERN_FUZZ=ON,CC=clang CXX=clang++)

build: configure
	ninja -C $(BUILD_DIR)

build-sanitize: configure-sanitize
	ninja -C $(SANITIZE_DIR)

demo: configure
	ninja -C $(BUILD_DIR) $(DEMO_TARGETS)
	$(LECTERN) build docs/manual.txt -o $(BUILD_DIR)/MANUAL.EXE --title "Lectern user manual" --force
	$(LECTERN) info $(BUILD_DIR)/MANUAL.EXE
	$(LECTERN) html $(BUILD_DIR)/MANUAL.EXE -o $(BUILD_DIR)/MANUAL.html --force
	@echo "The manual as a web page: $(abspath $(BUILD_DIR)/MANUAL.html)"
	@if [ -t 0 ] && [ -t 1 ]; then $(LECTERN) show $(BUILD_DIR)/MANUAL.EXE; \
	else echo "In a terminal, '$(LECTERN) show $(BUILD_DIR)/MANUAL.EXE' shows it there."; fi

# The DOS image and the web page's engine are the same bytes in both builds, so the dosbox and browser
# tests run once, in the plain build.
test: build build-sanitize
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/leak-suppressions.txt \
	    ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS) --label-exclude 'dosbox|browser'
	@if command -v clang++ >/dev/null; then \
	    $(MAKE) --no-print-directory configure-fuzz WARNINGS_AS_ERRORS=$(WARNINGS_AS_ERRORS) && ninja -C $(FUZZ_DIR) fuzz_targets && \
	    tests/fuzz/run_fuzzers.sh $(FUZZ_DIR) runs $(FUZZ_RUNS); \
	else echo "clang++ is missing: the fuzz targets do not run"; fi

# cmake --install honours DESTDIR from the environment.
install: configure
	ninja -C $(BUILD_DIR) lectern
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

# The list of what to remove is what the install rules put, so the build must know them.
uninstall: configure
	ninja -C $(BUILD_DIR) lectern
	tools/uninstall.sh "$(BUILD_DIR)" "$(PREFIX)" "$(DESTDIR)"

# Every executable script in bench/ is one benchmark: it gets the build directory and prints its lines.
bench: configure
	ninja -C $(BUILD_DIR) lectern
	@for script in bench/*.sh; do "$$script" $(BUILD_DIR) || exit 1; done

# Each fuzz target for FUZZ_SECONDS on FUZZ_WORKERS processes, from its seeds and what earlier runs
# kept in $(FUZZ_DIR)/fuzz/corpus, into which the new finds are merged; inputs that fail are kept in
# $(FUZZ_DIR)/fuzz/findings.
fuzz: configure-fuzz
	ninja -C $(FUZZ_DIR) fuzz_targets
	FUZZ_WORKERS=$(FUZZ_WORKERS) tests/fuzz/run_fuzzers.sh $(FUZZ_DIR) seconds $(FUZZ_SECONDS)

# The same, each target until its workers have made FUZZ_NIGHT_EXECUTIONS executions together.
fuzz-night: configure-fuzz
	ninja -C $(FUZZ_DIR) fuzz_targets
	FUZZ_WORKERS=$(FUZZ_WORKERS) tests/fuzz/run_fuzzers.sh $(FUZZ_DIR) executions $(FUZZ_NIGHT_EXECUTIONS)

# Slow (half an hour with two jobs), so make test leaves it out: run it after changing the viewer or
# its tests. Each job builds its own copy in $(MUTANTS_DIR); MUTANT_JOBS=4 at most.
mutants: packages
	tools/mutate.py --jobs $(MUTANT_JOBS) --scratch $(MUTANTS_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(MUTANTS_DIR)
