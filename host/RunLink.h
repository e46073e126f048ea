// A whole record as a link to the page: "SITE#run=PAYLOAD", the payload the
// record's seed, end and events as varints, in base64url. The fragment never
// reaches the server, and a link is only ever decoded into a key script:
// nothing it holds is run or fetched.
//
// The payload (version 1): varint 1, the version; varint seed; varint end + 1
// (0: the record has no end line); then one token per event, a varint
// delta * 16 + kind, where delta is the ticks since the event before (since
// tick 0 for the first) and kind is
//   0, 1  down, up of the up arrow (38)    2, 3  down, up of Space (32)
//   4, 5  down, up of Esc (27)             6, 7  down, up of the key whose
//   8     close                                  code follows as a varint
//   9     a run of key-downs at a steady rhythm (a held key's auto-repeats):
//         varints key code, count n, step q and phase p; the i-th down
//         (0 <= i < n) comes at tick T + floor((p + i q) / 4096), T the
//         token's tick, 0 <= p < 4096.
// A played run's repeats, about 30 a second while a key is held, cost a
// few bytes a run of them instead of one each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/KeyScript.h"

// Where a link points when no site is given: the page as `make run-web` serves it.
inline constexpr std::string_view DefaultSite = "http://127.0.0.1:8080/";

// Whether `text` (a command-line value) is a link rather than a file's name.
bool LooksLikeLink(std::string_view text);

// Whether a file's text is one link rather than a key script: a single line
// (surrounding blanks aside) holding "#run=".
bool HoldsLink(std::string_view text);

// The link of a record: `site` (http:// or https://, without a fragment)
// followed by "#run=" and the payload. Returns what is wrong instead when
// the record names no seed or the site is not a page's address.
std::optional<std::string> MakeRunLink(const KeyScript& script, std::string_view site,
                                       std::string& link);

// Reads a link (or its fragment alone) into a record; on failure returns
// false and says why in `error`: not a link, malformed, another version, a
// seed out of range, events past the 16 MB a key script may have.
bool ParseRunLink(std::string_view link, KeyScript& script, std::string& error);

// A record as a key script's text, as the game writes it: the seed line,
// the events, the end line.
std::string KeyScriptText(const KeyScript& script);

// A record from either form: a link, or a key script's text.
bool ParseRecord(std::string_view text, KeyScript& script, std::string& error);

// The record that a command-line option names: a link given as the value
// itself, or a file (standard input for "-") holding a key script or a
// link. Returns what is wrong, naming the option and the line at fault.
std::optional<std::string> LoadRecord(const std::string& option, const std::string& value,
                                      KeyScript& script);
