# The game as a web page: the core compiled to WebAssembly with Debian's
# emscripten, and a small page host; one folder of static files.
#   make web       builds build-web/site
#   make run-web   builds it and serves it on 127.0.0.1 (WEB_PORT, default 8080)
#   make web BOARD_URL=https://board.example/   the page for the board there
WEB_DIR := build-web
WEB_SITE := $(WEB_DIR)/site
WEB_PORT ?= 8080
# Debian's emcc runs on a node that does not search Debian's module folder.
EMXX := NODE_PATH=/usr/share/nodejs em++

# The core: the very sources the desktop game is built from.
WEB_CORE := $(wildcard platform/canvas*.cpp) platform/random.cpp \
  $(wildcard course/*.cpp shell/*.cpp scenes/*.cpp render/*.cpp) assets/Pictures.cpp
# The one reader of records, the replay tool's, for watching runs.
WEB_RECORDS := host/KeyScript.cpp host/RunLink.cpp host/Playback.cpp
# Today's course, from the date by the function every host uses.
WEB_TODAY := host/Today.cpp web/TodayEntry.cpp
# Controllers as the game's keys, by the desktop's own pieces.
WEB_PADS := host/Gamepads.cpp web/PadEntry.cpp
WEB_PICTURES := $(wildcard assets/*.bmp)
# The version as the desktop build has it, from CMakeLists.txt (the caption
# keeps the game's own "HekiraPlane 1.0", as there).
WEB_VERSION := $(shell sed -n 's/^project.HekiraPlane VERSION \([0-9]*\)\.\([0-9]*\).*/\1 \2/p' CMakeLists.txt)
web_comma := ,
web_space := $(subst ,, )
WEB_EXPORTS := $(subst $(web_space),$(web_comma),$(addprefix _Hekira,Start KeyDown KeyUp Tick \
  TickInterval Canvas Changes Repaints LabelCount GetLabel Caption Ended Scene CanvasHash \
  CanvasRgba StateSize SaveState RestoreState RecordRead RecordError RecordErrorLine \
  RecordHasSeed RecordSeed RecordEnd RecordEventCount RecordEventTick \
  RecordEventKind RecordEventKey RecordFeed RecordLink TakeDamage TakenRects Rgba \
  WatchOpen WatchClose WatchPress WatchNext WatchSeek WatchContinue WatchSetSpeed WatchTicks \
  WatchLength WatchSeekTarget WatchPeriod WatchSpeedNumerator WatchSpeedDenominator WatchFlags \
  WatchKeptBytes WatchKeptCount WatchLink WatchText WatchStatus GameBegin GameKey GameText GameLink \
  RecordProblem ValidDate TodaySeed) _malloc _free)
WEB_EXPORTS := $(WEB_EXPORTS),$(subst $(web_space),$(web_comma),$(addprefix _HekiraPad,Read Gone AllGone Events \
  Keyboard Forget))
WEB_PAGE := index.html host.js core.js clock.js keys.js layout.js labels.js touch.js fullscreen.js \
  offline.js watch.js watch-touch.js share.js today.js board.js manifest.webmanifest LICENSE downloads.js downloads.json
WEB_PAGE += gamepad.js
WEB_FONT := hekira-label-gothic.woff2
# Drawn from the level plane by the desktop's icon tool.
WEB_ICONS := $(addprefix $(WEB_SITE)/,icon-64.png icon-192.png icon-512.png icon-maskable-512.png)
WEB_ICON_TOOL := $(WEB_DIR)/tools/hekira-make-icons
# WEB_HOST=0.0.0.0 serves to the local network too (a phone on the same Wi-Fi).
WEB_HOST ?= 127.0.0.1

.PHONY: web run-web
# The service worker names every other file of the site by its content, so
# it is written last, after whatever else `web:` depends on (here or in
# another line), and only when the site has changed.
web: deps-web $(WEB_SITE)/hekiraplane.wasm $(addprefix $(WEB_SITE)/,$(WEB_PAGE)) $(WEB_SITE)/$(WEB_FONT) $(WEB_ICONS)
	@node web/make-sw.js web/sw.js $(WEB_SITE)

run-web: web
	node web/serve.js $(WEB_SITE) $(WEB_PORT) $(WEB_HOST)

# The icon tool, built for this machine from the same sources as the
# desktop's: the web build needs no CMake configuration of the game.
WEB_ICON_SOURCES := desktop/make_icons.cpp desktop/Icon.cpp assets/Pictures.cpp platform/png.cpp \
  $(WEB_DIR)/EmbeddedPictures.cpp
$(WEB_ICON_TOOL): $(WEB_ICON_SOURCES) $(wildcard desktop/*.h assets/*.h platform/png.h platform/canvas.h) web/web.mk
	@mkdir -p $(dir $@)
	@$(CXX) -std=c++20 -O1 -Wall -Wextra -Werror -I. -I/usr/include/stb $(WEB_ICON_SOURCES) -o $@
$(WEB_ICONS) &: $(WEB_ICON_TOOL) web/repack-png
	@$(WEB_ICON_TOOL) --web $(WEB_SITE)
	@/usr/bin/python3 web/repack-png $(WEB_ICONS)

$(WEB_DIR)/EmbeddedPictures.cpp: $(WEB_PICTURES) assets/embed.cmake
	@mkdir -p $(WEB_DIR)
	@cmake -DDIR=assets -DNAMES=$(subst $(web_space),$(web_comma),$(basename $(notdir $(WEB_PICTURES)))) \
	  -DOUTPUT=$@ -P assets/embed.cmake

# Only the two headers the core needs from outside are made visible to emcc,
# not all of /usr/include.
$(WEB_DIR)/include/xxhash.h $(WEB_DIR)/include/stb_image.h:
	@mkdir -p $(WEB_DIR)/include
	@ln -sf $(if $(findstring stb,$@),/usr/include/stb/stb_image.h,/usr/include/xxhash.h) $@

# One object per source, each with the headers it includes as its
# dependencies. -msimd128 -msse2: the canvas's SSE2 loops as WebAssembly SIMD.
WEB_SOURCES := $(WEB_CORE) $(WEB_RECORDS) $(WEB_TODAY) $(WEB_PADS) web/WebEntry.cpp web/RecordEntry.cpp web/PlaybackEntry.cpp \
  $(WEB_DIR)/EmbeddedPictures.cpp
WEB_OBJECTS := $(patsubst %.cpp,$(WEB_DIR)/obj/%.o,$(patsubst $(WEB_DIR)/%,%,$(WEB_SOURCES)))
WEB_CXXFLAGS := -std=c++20 -O3 -Wall -Wextra -Werror -msimd128 -msse2 -I. -I$(WEB_DIR)/include \
  -DHEKIRA_PRODUCT_NAME='"HekiraPlane"' -DHEKIRA_VERSION_MAJOR=1 -DHEKIRA_VERSION_MINOR=0

$(WEB_DIR)/obj/%.o: %.cpp $(WEB_DIR)/include/xxhash.h $(WEB_DIR)/include/stb_image.h web/web.mk CMakeLists.txt
	@mkdir -p $(dir $@)
	@$(EMXX) $(WEB_CXXFLAGS) -MMD -MP -c $< -o $@

$(WEB_DIR)/obj/EmbeddedPictures.o: $(WEB_DIR)/EmbeddedPictures.cpp web/web.mk
	@mkdir -p $(dir $@)
	@$(EMXX) $(WEB_CXXFLAGS) -MMD -MP -c $< -o $@

-include $(WEB_OBJECTS:.o=.d)

# The module's memory grows: a record of up to 16 MB, read for watching,
# needs more than the 16 MB it starts with.
$(WEB_SITE)/hekiraplane.wasm: $(WEB_OBJECTS)
	@mkdir -p $(WEB_SITE)
	@echo "web: $(WEB_SITE) (the page, its core as WebAssembly)"
	@$(EMXX) -O3 -msimd128 $(WEB_OBJECTS) -o $(WEB_SITE)/hekiraplane.js \
	  -sMODULARIZE=1 -sEXPORT_NAME=HekiraModule -sENVIRONMENT=web,node -sFILESYSTEM=0 \
	  -sNODEJS_CATCH_EXIT=0 -sNODEJS_CATCH_REJECTION=0 -sALLOW_MEMORY_GROWTH=1 \
	  -sEXPORTED_FUNCTIONS=$(WEB_EXPORTS) -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8

$(WEB_SITE)/%: web/%
	@mkdir -p $(WEB_SITE)
	@cp $< $@

# The page's scripts without their comments and spaces, their names kept: a
# third less to download (web/ holds them as written).
$(WEB_SITE)/%.js: web/%.js web/web.mk
	@mkdir -p $(WEB_SITE)
	@uglifyjs $< -o $@.new && mv $@.new $@

# BOARD_URL=https://board.example/ builds the page for that board: its
# address in the page, its origin in the page's connect-src. The page is
# made again whenever BOARD_URL differs from the last build's.
export BOARD_URL
.PHONY: web-board-url
$(WEB_DIR)/board-url: web-board-url
	@mkdir -p $(WEB_DIR)
	@printf '%s\n' "$$BOARD_URL" | cmp -s - $@ || printf '%s\n' "$$BOARD_URL" >$@
$(WEB_SITE)/index.html: web/index.html web/board-url.js $(WEB_DIR)/board-url
	@mkdir -p $(WEB_SITE)
	@node web/board-url.js $< $@

# The game's licence travels with every copy of the page.
$(WEB_SITE)/LICENSE: LICENSE
	@mkdir -p $(WEB_SITE)
	@cp $< $@

# No downloads beside a page of make web; make release lists its own.
$(WEB_SITE)/downloads.json: CMakeLists.txt web/web.mk
	@mkdir -p $(WEB_SITE)
	@echo '{ "version": "$(subst $(web_space),.,$(WEB_VERSION))", "files": [] }' >$@

$(WEB_SITE)/$(WEB_FONT): web/make-font web/label-text.txt
	@echo "web: $@"
	@/usr/bin/python3 web/make-font web/label-text.txt $(WEB_SITE)

# make bench measures the page too (tests/web/page_bench.js, from bench/run).
bench: web
