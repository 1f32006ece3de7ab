# The habits of this project, as commands.
BUILD ?= build
# Every target passes this to cmake and ctest itself: `make -j3` does not cap
# it, `JOBS=3` does.
JOBS ?= $(shell nproc)
# Where `make package` and `make windows-package` put the .deb and the zip.
PACKAGE_DIR ?= .
# ON fails each build on any compiler warning, as CI does; OFF by default, as
# a newer compiler than CI's may warn of more.
WERROR ?= OFF
CONFIGURE = cmake -S . -DMORVEL_WERROR=$(WERROR)

# The packages' file times are the last commit's, so that two builds of one
# commit give the same bytes.
ifeq ($(origin SOURCE_DATE_EPOCH),undefined)
SOURCE_DATE_EPOCH := $(shell git log -1 --format=%ct 2>/dev/null)
endif
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif

# What the tests need beyond a C++ compiler and CMake, as Debian packages:
# GoogleTest to build them; the rest for the end-to-end runs, which skip
# without them (PACKAGE:COMMAND is there when the command is).
TEST_NEEDS = cmake:cmake g++:c++ libgtest-dev
TEST_WANTS = python3:python3 tmux:tmux crashmail:crashmail binkd:binkd util-linux:setpriv \
  mount:mount dosfstools:mkfs.vfat fusefat:fusefat e2fsprogs:chattr
PACKAGE_NEEDS = cmake:cmake g++:c++ dpkg-dev:dpkg-shlibdeps file:file

# The Windows build: the cross compiler, GoogleTest's source, wine to run it.
WINDOWS_NEEDS = g++-mingw-w64-x86-64-posix:x86_64-w64-mingw32-g++-posix cmake:cmake
WINDOWS_TEST_NEEDS = $(WINDOWS_NEEDS) googletest wine:wine wine64 python3:python3 tmux:tmux mandoc:mandoc
# The zip for Windows users: its manual pages are mandoc's HTML.
WINDOWS_PACKAGE_NEEDS = $(WINDOWS_NEEDS) mandoc:mandoc
WINDOWS_BUILD ?= build-windows
# wine in a prefix of its own, quiet, without the .NET and HTML installers.
WINE_ENV = WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

.PHONY: all build test test-realtime test-packages demo package format check-format lint sanitize fuzz clean \
  windows windows-test windows-package test-arm64 test-armhf test-s390x

all: build

build:
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test-packages:
	@.ci/need-packages "the tests" "$(TEST_NEEDS)" "$(TEST_WANTS)"

# ctest in the folder $1 with the options $2, and after its summary each
# skipped test with its reason: the SKIP lines of an end-to-end script, the
# message of a GoogleTest skip (ctest itself shows them only under -V).
define SKIPPED_AWK
FILENAME == ARGV[1] { if (/did not run:$$/) listing = 1; else if (listing && / \(Skipped\)$$/) {
    name = $$0; sub(/^[ \t]*[0-9]+ - /, "", name); sub(/ \(Skipped\)$$/, "", name)
    if (!(name in skipped)) order[++count] = name; skipped[name] = 1 }
  next }
/^[0-9]+\/[0-9]+ Test: / { test = $$0; sub(/^[0-9]+\/[0-9]+ Test: /, "", test); delete why[test]; next }
/^Output:$$/ { output = 1; gtest = 0; next }
/^<end of output>$$/ { output = 0; next }
output && (test in skipped) && !/^-+$$/ {
  if (/^SKIP/) why[test] = why[test] "    " $$0 "\n"
  else if (/: Skipped$$/) gtest = 1
  else if (/^\[  SKIPPED \]/) gtest = 0
  else if (gtest && NF) why[test] = why[test] "    " $$0 "\n" }
END { if (count) { print ""; print "Skipped tests, and why:"
  for (i = 1; i <= count; i++) printf "  %s\n%s", order[i], (order[i] in why) ? why[order[i]] : "    (no reason given)\n" } }
endef
export SKIPPED_AWK
run_ctest = cd $1 && mkdir -p Testing && \
  { ctest --output-on-failure -j $(JOBS) $2; echo $$? >Testing/ctest.status; } | tee Testing/ctest.out; \
  awk "$$SKIPPED_AWK" Testing/ctest.out Testing/Temporary/LastTest.log 2>/dev/null; \
  status=$$(cat Testing/ctest.status)

test: test-packages
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DMORVEL_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	@echo "cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE realtime"; \
	  $(call run_ctest,$(BUILD),-LE realtime); exit $$status

# The tests that take minutes on the real clock: the 60-second lock limit, a
# walk from 9999999.MSG.
test-realtime: build
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DMORVEL_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	$(call run_ctest,$(BUILD),-L realtime); exit $$status

# morvel.exe for 64-bit Windows, cross-built with mingw-w64.
WINDOWS_CONFIGURE = $(CONFIGURE) -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DMORVEL_LINUX_BINARY=$(abspath $(BUILD))/morvel
windows:
	@.ci/need-packages "the Windows build" "$(WINDOWS_NEEDS)"
	$(WINDOWS_CONFIGURE) >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target morvel morvel-check

# The Windows tests under wine, and morvel.exe beside the Linux build. The
# server and the prefix are started first with their output away, or wine's
# helpers would hold ctest's pipe open. Under heavy load wine has been seen to
# fail a test process at its start (0.00 s, no output), so a failed test is
# run once more; a real fault fails both times.
windows-test: build
	@.ci/need-packages "the Windows tests" "$(WINDOWS_TEST_NEEDS)"
	$(WINDOWS_CONFIGURE) -DMORVEL_TESTS=ON >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	mkdir -p $(WINDOWS_BUILD)/wine
	export $(WINE_ENV); \
	  wineserver -p >/dev/null 2>&1 </dev/null; wineboot -i >/dev/null 2>&1 </dev/null; \
	  $(call run_ctest,$(WINDOWS_BUILD),--repeat until-pass:2); \
	  wineserver -k >/dev/null 2>&1; exit $$status

# morvel-<version>-win64.zip in PACKAGE_DIR: the programs stripped, the
# manual pages as HTML, README.txt and the example with demo.cmd.
windows-package:
	@.ci/need-packages "the Windows package" "$(WINDOWS_PACKAGE_NEEDS)"
	$(WINDOWS_CONFIGURE) >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target windows-zip
	mkdir -p $(PACKAGE_DIR)
	rm -f $(PACKAGE_DIR)/morvel-*-win64.zip
	cp $(WINDOWS_BUILD)/morvel-*-win64.zip $(PACKAGE_DIR)/

# Debian's cross builds, their tests under qemu-user beside the x86-64 build:
# arm64 and armhf for the Raspberry Pi, s390x to prove the bytes do not
# depend on the host's byte order. build-<arch> for each.
CROSS_ARCHES = arm64 armhf s390x
TRIPLET_arm64 = aarch64-linux-gnu
TRIPLET_armhf = arm-linux-gnueabihf
TRIPLET_s390x = s390x-linux-gnu
QEMU_arm64 = qemu-aarch64
QEMU_armhf = qemu-arm
QEMU_s390x = qemu-s390x
cross_needs = g++-$(TRIPLET_$1):$(TRIPLET_$1)-g++ cmake:cmake
cross_test_needs = $(call cross_needs,$1) googletest qemu-user:$(QEMU_$1) libfaketime python3:python3
cross_configure = $(CONFIGURE) -B $2 -DCMAKE_TOOLCHAIN_FILE=cmake/$(TRIPLET_$1).cmake -DCMAKE_BUILD_TYPE=Release

$(addprefix test-,$(CROSS_ARCHES)): test-%: build
	@.ci/need-packages "the $* tests" "$(call cross_test_needs,$*)"
	$(call cross_configure,$*,build-$*) -DMORVEL_TESTS=ON -DMORVEL_LINUX_BINARY=$(abspath $(BUILD))/morvel >/dev/null
	cmake --build build-$* -j $(JOBS)
	@echo "cd build-$* && ctest --output-on-failure -j $(JOBS)"; $(call run_ctest,build-$*); exit $$status

# Only the demo's own output; the build's goes to a log, shown when it fails.
demo:
	@mkdir -p $(BUILD)
	@{ $(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=Release && \
	   cmake --build $(BUILD) -j $(JOBS) --target morvel morvel-check; } >$(BUILD)/demo-build.log 2>&1 || \
	 { cat $(BUILD)/demo-build.log; echo "make demo: the build failed (its output above is in $(BUILD)/demo-build.log)"; exit 1; }
	@example/run-demo $(BUILD)/morvel $(BUILD)/demo

# One morvel_<version>_<arch>.deb in PACKAGE_DIR, from a build without the
# tests in PACKAGE_BUILD; ARCH=arm64 or ARCH=armhf (or s390x) cross-builds it
# for that machine.
NATIVE_ARCH := $(shell dpkg --print-architecture 2>/dev/null || echo amd64)
ARCH ?= $(NATIVE_ARCH)
cross_arch = $(filter-out $(NATIVE_ARCH),$(ARCH))
PACKAGE_BUILD ?= $(BUILD)-package$(if $(cross_arch),-$(ARCH))
package:
	$(if $(cross_arch),$(if $(TRIPLET_$(ARCH)),,$(error ARCH=$(ARCH): one of $(NATIVE_ARCH) $(CROSS_ARCHES))))
	@.ci/need-packages "the package" "$(PACKAGE_NEEDS) $(if $(cross_arch),$(call cross_needs,$(ARCH)))"
	$(if $(cross_arch),$(call cross_configure,$(ARCH),$(PACKAGE_BUILD)),$(CONFIGURE) -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release) -DMORVEL_TESTS=OFF >/dev/null
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	mkdir -p $(PACKAGE_DIR)
	rm -f $(PACKAGE_DIR)/morvel_*_$(ARCH).deb $(PACKAGE_BUILD)/morvel_*.deb
	cd $(PACKAGE_BUILD) && cpack -G DEB
	mv $(PACKAGE_BUILD)/morvel_*.deb $(PACKAGE_DIR)/

# All but the long walk: ten million probes in a Debug build under the
# sanitizers outlast the test's limits, and show no more than the walks of
# the other tests do.
sanitize: test-packages
	$(CONFIGURE) -B build-san -DCMAKE_BUILD_TYPE=Debug -DMORVEL_SANITIZE=ON -DMORVEL_TESTS=ON >/dev/null
	cmake --build build-san -j $(JOBS)
	@echo "cd build-san && ctest --output-on-failure -j $(JOBS) -E long_walk_test"; \
	  $(call run_ctest,build-san,-E long_walk_test); exit $$status

fuzz:
	WERROR=$(WERROR) fuzz/run-all 10

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

check-format:
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

# clang-tidy with .clang-tidy's checks over the sources a Linux build
# compiles, their headers in src/ and tests/ with them; any finding fails.
# The _win32 files need the Windows headers, which it does not have.
LINT_BUILD ?= build-lint
LINT_NEEDS = clang-tidy-14:clang-tidy-14 cmake:cmake g++:c++ libgtest-dev
lint:
	@.ci/need-packages "the lint" "$(LINT_NEEDS)"
	cmake -S . -B $(LINT_BUILD) -DCMAKE_BUILD_TYPE=Release -DMORVEL_TESTS=ON \
	  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
	@echo "clang-tidy-14 on src/ and tests/run/"
	@find src tests/run -name '*.cpp' ! -name '*_win32*' | sort | \
	  xargs -P $(JOBS) -n 1 clang-tidy-14 -p $(LINT_BUILD) --quiet --warnings-as-errors='*' \
	  2>$(LINT_BUILD)/clang-tidy.err || \
	  { grep -v ' generated\.$$' $(LINT_BUILD)/clang-tidy.err; echo "make lint: clang-tidy found the above"; exit 1; }
	@echo "make lint: no findings"

clean:
	rm -rf $(BUILD) build-san build-fuzz $(LINT_BUILD) $(BUILD)-package $(BUILD)-package-* morvel_*.deb $(WINDOWS_BUILD) \
	  morvel-*-win64.zip $(addprefix build-,$(CROSS_ARCHES))
