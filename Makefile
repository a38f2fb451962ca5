# Paramora: build, test and demo entry points.
# `make demo` runs the demo; `make gui` opens it in the window; `make test`
# builds and runs every test; `make package` builds the Debian package. The
# demo and the window build only the programs they run, so that a first run
# does not wait for every test and benchmark.

BUILD_DIR ?= build
JOBS ?= 2
CMAKE ?= cmake

DEB_PACKAGES := qt6-base-dev libqt6opengl6-dev qt6-declarative-dev qt6-charts-dev \
  qt6-datavisualization-dev qt6-multimedia-dev gstreamer1.0-plugins-base \
  gstreamer1.0-plugins-good libqt6sql6-sqlite libqcustomplot-dev libqcustomplot2.1-qt6 \
  libxlsxwriter-dev libcurl4-openssl-dev zlib1g-dev libsqlite3-dev xvfb xauth \
  libgl1-mesa-dri libglx-mesa0 libegl-mesa0 qtkeychain-qt6-dev qcoro-qt6-dev xdotool ccache \
  cmake g++ libgtest-dev libgmock-dev libbenchmark-dev python3 poppler-utils \
  dpkg-dev desktop-file-utils shared-mime-info libxml2-utils groff-base \
  python3-pyftpdlib

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build test demo gui package data clean

# The programs the demo runs, and the window on top for `make gui`.
DEMO_TARGETS := demo-programs
GUI_TARGETS := gui-programs

deps:
	@missing=$$(for p in $(DEB_PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing >/dev/null; \
	fi
	@command -v npm >/dev/null 2>&1 || { echo "Installing: npm"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm >/dev/null \
	  || echo "deps: npm could not be installed"; }
	@scripts/fetch-data.sh data || echo "deps: no S&P 500 data; nodes trade synthetic prices until 'make data' succeeds"

# The daily S&P 500 prices of the npm package vega-datasets (pinned).
data:
	@scripts/fetch-data.sh data

configure: deps
	@$(CMAKE) -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@$(CMAKE) --build $(BUILD_DIR) -j$(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

demo: configure
	@$(CMAKE) --build $(BUILD_DIR) -j$(JOBS) --target $(DEMO_TARGETS)
	@scripts/fetch-data.sh data || true
	@scripts/demo.sh

# The desktop program on the demo project, with two nodes on 127.0.0.1.
gui: configure
	@$(CMAKE) --build $(BUILD_DIR) -j$(JOBS) --target $(GUI_TARGETS)
	@scripts/fetch-data.sh data || true
	@scripts/gui.sh

# The Debian package of the three programs, in $(BUILD_DIR)/: it builds them
# (and no test) and packs them as built.
package: configure
	@$(CMAKE) --build $(BUILD_DIR) -j$(JOBS) --target $(GUI_TARGETS)
	@cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)
