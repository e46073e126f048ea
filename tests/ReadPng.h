// Reading back a PNG that the game wrote, as COLORREF pixels.
#pragma once

#include <optional>
#include <string>

#include "platform/canvas.h"

std::optional<Picture> ReadPng(const std::string& path);
