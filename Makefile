# The habits of this project, as commands.
BUILD ?= build
JOBS ?= $(shell nproc)

# What the tests need beyond a C++ compiler and CMake, as Debian packages:
# GoogleTest to build them; the rest for the end-to-end runs, which skip
# without them (PACKAGE:COMMAND is there when the command is).
TEST_NEEDS = cmake:cmake g++:c++ libgtest-dev
TEST_WANTS = python3:python3 tmux:tmux crashmail:crashmail util-linux:setpriv mount:mount
PACKAGE_NEEDS = cmake:cmake g++:c++ dpkg-dev:dpkg-shlibdeps file:file

.PHONY: all build test test-packages demo package format check-format sanitize fuzz clean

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

# Only the demo's own output; the build's goes to a log, shown when it fails.
demo:
	@mkdir -p $(BUILD)
	@{ cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release && \
	   cmake --build $(BUILD) -j $(JOBS) --target morvel; } >$(BUILD)/demo-build.log 2>&1 || \
	 { cat $(BUILD)/demo-build.log; echo "make demo: the build failed (its output above is in $(BUILD)/demo-build.log)"; exit 1; }
	@example/run-demo $(BUILD)/morvel $(BUILD)/demo

# One morvel_<version>_<arch>.deb in this folder, from a build without the tests.
package:
	@.ci/need-packages "the package" "$(PACKAGE_NEEDS)"
	cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DMORVEL_TESTS=OFF >/dev/null
	cmake --build build-package -j $(JOBS)
	rm -f morvel_*.deb build-package/morvel_*.deb
	cd build-package && cpack -G DEB
	mv build-package/morvel_*.deb .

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
	rm -rf $(BUILD) build-san build-fuzz build-package morvel_*.deb
