# The habits of this project, as commands.
BUILD ?= build
JOBS ?= $(shell nproc)

# What the tests need beyond a C++ compiler and CMake, as Debian packages:
# GoogleTest to build them; the rest for the end-to-end runs, which skip
# without them (PACKAGE:COMMAND is there when the command is).
TEST_NEEDS = cmake:cmake g++:c++ libgtest-dev
TEST_WANTS = python3:python3 tmux:tmux crashmail:crashmail util-linux:setpriv mount:mount \
  dosfstools:mkfs.vfat fusefat:fusefat e2fsprogs:chattr
PACKAGE_NEEDS = cmake:cmake g++:c++ dpkg-dev:dpkg-shlibdeps file:file

# The Windows build: the cross compiler, GoogleTest's source, wine to run it.
WINDOWS_NEEDS = g++-mingw-w64-x86-64-posix:x86_64-w64-mingw32-g++-posix cmake:cmake
WINDOWS_TEST_NEEDS = $(WINDOWS_NEEDS) googletest wine:wine wine64 python3:python3 tmux:tmux mandoc:mandoc
# The zip for Windows users: its manual pages are mandoc's HTML.
WINDOWS_PACKAGE_NEEDS = $(WINDOWS_NEEDS) mandoc:mandoc
WINDOWS_BUILD ?= build-windows
# wine in a prefix of its own, quiet, without the .NET and HTML installers.
WINE_ENV = WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

.PHONY: all build test test-packages demo package format check-format sanitize fuzz clean \
  windows windows-test windows-package test-arm64 test-armhf test-s390x

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test-packages:
	@.ci/need-packages "the tests" "$(TEST_NEEDS)" "$(TEST_WANTS)"

test: test-packages
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DMORVEL_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# morvel.exe for 64-bit Windows, cross-built with mingw-w64.
WINDOWS_CONFIGURE = cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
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
	  cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS) --repeat until-pass:2; status=$$?; \
	  wineserver -k >/dev/null 2>&1; exit $$status

# morvel-<version>-win64.zip in this folder: the programs stripped, the
# manual pages as HTML, README.txt and the example with demo.cmd.
windows-package:
	@.ci/need-packages "the Windows package" "$(WINDOWS_PACKAGE_NEEDS)"
	$(WINDOWS_CONFIGURE) >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target windows-zip
	rm -f morvel-*-win64.zip
	cp $(WINDOWS_BUILD)/morvel-*-win64.zip .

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
cross_configure = cmake -S . -B $2 -DCMAKE_TOOLCHAIN_FILE=cmake/$(TRIPLET_$1).cmake -DCMAKE_BUILD_TYPE=Release

$(addprefix test-,$(CROSS_ARCHES)): test-%: build
	@.ci/need-packages "the $* tests" "$(call cross_test_needs,$*)"
	$(call cross_configure,$*,build-$*) -DMORVEL_TESTS=ON -DMORVEL_LINUX_BINARY=$(abspath $(BUILD))/morvel >/dev/null
	cmake --build build-$* -j $(JOBS)
	cd build-$* && ctest --output-on-failure -j $(JOBS)

# Only the demo's own output; the build's goes to a log, shown when it fails.
demo:
	@mkdir -p $(BUILD)
	@{ cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release && \
	   cmake --build $(BUILD) -j $(JOBS) --target morvel morvel-check; } >$(BUILD)/demo-build.log 2>&1 || \
	 { cat $(BUILD)/demo-build.log; echo "make demo: the build failed (its output above is in $(BUILD)/demo-build.log)"; exit 1; }
	@example/run-demo $(BUILD)/morvel $(BUILD)/demo

# One morvel_<version>_<arch>.deb in this folder, from a build without the
# tests; ARCH=arm64 or ARCH=armhf (or s390x) cross-builds it for that machine.
NATIVE_ARCH := $(shell dpkg --print-architecture 2>/dev/null || echo amd64)
ARCH ?= $(NATIVE_ARCH)
cross_arch = $(filter-out $(NATIVE_ARCH),$(ARCH))
PACKAGE_BUILD = build-package$(if $(cross_arch),-$(ARCH))
package:
	$(if $(cross_arch),$(if $(TRIPLET_$(ARCH)),,$(error ARCH=$(ARCH): one of $(NATIVE_ARCH) $(CROSS_ARCHES))))
	@.ci/need-packages "the package" "$(PACKAGE_NEEDS) $(if $(cross_arch),$(call cross_needs,$(ARCH)))"
	$(if $(cross_arch),$(call cross_configure,$(ARCH),$(PACKAGE_BUILD)),cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release) -DMORVEL_TESTS=OFF >/dev/null
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	rm -f morvel_*_$(ARCH).deb $(PACKAGE_BUILD)/morvel_*.deb
	cd $(PACKAGE_BUILD) && cpack -G DEB
	mv $(PACKAGE_BUILD)/morvel_*.deb .

sanitize: test-packages
	cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DMORVEL_SANITIZE=ON -DMORVEL_TESTS=ON >/dev/null
	cmake --build build-san -j $(JOBS)
	cd build-san && ctest --output-on-failure -j $(JOBS)

fuzz:
	fuzz/run-all 10

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

check-format:
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-san build-fuzz build-package build-package-* morvel_*.deb $(WINDOWS_BUILD) \
	  morvel-*-win64.zip $(addprefix build-,$(CROSS_ARCHES))
