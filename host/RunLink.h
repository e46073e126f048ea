// A whole record as a link to the page: "SITE#run=PAYLOAD", the payload the
// record's seed, end and events as varints, in base64url. The fragment never
// reaches the server, and a link is only ever decoded into a key script:
// nothing it holds is run or fetched.
//
// The payload (version 4): varint 4, the version; varint L, the number of
// bytes after it; varint seed; varint end + 1 (0: the record has no end
// line); varint n, the number of events; one token per event (below); and
// last the CRC-32 of every byte before it, least significant byte first.
// The length finds a link cut short, the CRC a changed character (and the
// last character's unused bits are zero), the count a reader that differs
// from the writer. Version 1 is the same without L, n and the CRC.
//
// A token is a varint delta * 16 + kind, where delta is the ticks since the
// event before (since tick 0 for the first) and kind is
//   0, 1  down, up of the up arrow (38)    2, 3  down, up of Space (32)
//   4, 5  down, up of Esc (27)             6, 7  down, up of the key whose
//   8     close                                  code follows as a varint
//   9     a run of key-downs at a steady rhythm (a held key's auto-repeats):
//         varints key code, count n, step q and phase p; the i-th down
//         (0 <= i < n) comes at tick T + floor((p + i q) / 4096), T the
//         token's tick, 0 <= p < 4096.
// A played run's repeats, about 30 a second while a key is held, cost a
// few bytes a run of them instead of one each.
//
// Every run, read or written, keeps within MostRunTicks (host/RunBound.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/KeyScript.h"

// Where a link points when no site is given: the page as `make run-web` serves it.
inline constexpr std::string_view DefaultSite = "http://127.0.0.1:8080/";

// Chromium opens no address longer than this (2 MB); a longer link is not
// made, and the record itself is shared instead.
inline constexpr size_t MostLinkLength = size_t{2} << 20;

// What a reader says of a link of this version that is not whole.
inline constexpr std::string_view LinkDamaged = "this link is incomplete or damaged";

// Whether `text` (a command-line value) is a link rather than a file's name.
bool LooksLikeLink(std::string_view text);

// Whether a file's text is one link rather than a key script: a single line
// (surrounding blanks aside) holding "#run=".
bool HoldsLink(std::string_view text);

// The link of a record: `site` (http:// or https://, without a fragment)
// followed by "#run=" and the payload. Returns what is wrong instead when
// the site is not a page's address, or the record names no seed, lies
// outside what the readers accept, or makes a link longer than
// MostLinkLength; a link is only handed out once it reads back as the record.
std::optional<std::string> MakeRunLink(const KeyScript& script, std::string_view site,
                                       std::string& link);

// Reads a link (or its fragment alone) into a record; on failure returns
// false and says why in `error`: not a link, not a run, incomplete or
// damaged, malformed, another version, a seed out of range, a run longer
// than MostRunTicks, events past the 16 MB a key script may have.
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
