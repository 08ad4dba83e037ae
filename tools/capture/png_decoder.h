// Reads back the PNG files the capture writes (8-bit RGB or RGBA, not interlaced, any row
// filter), for joining the pictures of a capture's parts into one video.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The picture's size from its header alone. "" or what is wrong with the file.
std::string readPngSize(const std::string& path, std::uint32_t* width, std::uint32_t* height);

// The whole picture as RGBA rows, top to bottom (alpha 255 for an RGB file). "" or what is wrong.
std::string readPng(const std::string& path, std::uint32_t* width, std::uint32_t* height,
                    std::vector<std::uint8_t>* rgba);
