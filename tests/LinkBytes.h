// Run links made byte by byte, as the format in RunLink.h describes them, so
// that a link no writer of the game would make can be read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `value` as the link's varint: seven bits a byte, low first, the top bit set
// while more follow.
inline void PutVarint(std::vector<uint8_t>& out, uint64_t value) {
    do {
        out.push_back(static_cast<uint8_t>((value & 0x7F) | (value > 0x7F ? 0x80 : 0)));
        value >>= 7;
    } while (value != 0);
}

// URL-safe base 64 with no padding, as links carry their bytes.
inline std::string Base64Url(const std::vector<uint8_t>& bytes) {
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    uint32_t group = 0;
    int bits = 0;
    for (uint8_t b : bytes) {
        group = (group << 8 | b) & 0xFFFF;
        for (bits += 8; bits >= 6; bits -= 6) {
            out += alphabet[group >> (bits - 6) & 63];
        }
    }
    if (bits > 0) {
        out += alphabet[group << (6 - bits) & 63];
    }
    return out;
}

// `body` sealed as a whole link of a checked version: version, length, body,
// CRC-32 (bit by bit, as the standard defines it), so that what is tested is
// the reader's decoding, not a second copy of its check.
inline std::string SealedLink(uint64_t version, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> all;
    PutVarint(all, version);
    PutVarint(all, body.size() + 4);
    all.insert(all.end(), body.begin(), body.end());
    uint32_t crc = 0xFFFFFFFF;
    for (uint8_t b : all) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) {
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
        }
    }
    crc ^= 0xFFFFFFFF;
    for (int k = 0; k < 4; ++k) {
        all.push_back(static_cast<uint8_t>(crc >> (8 * k)));
    }
    return "#run=" + Base64Url(all);
}
