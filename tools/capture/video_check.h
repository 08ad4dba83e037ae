// A finished video's file checked before it replaces anything. ffmpeg can end with exit code 0
// and a file that no player opens (a disk that filled while it wrote the index at the end, a
// write it could not report): the container's own structure says whether the file is whole.
#pragma once

#include <string>

#include "tools/capture/video_encoder.h"

// "" when the file at path is a complete video of that container: MP4 boxes that cover the file
// exactly, with the file type first, the index (moov) and the media data; or a Matroska file
// whose segment has a known size that ends exactly at the end of the file, made of elements of
// known size, holding at least one cluster. Otherwise the reason in a few words.
std::string checkFinishedVideo(const std::string& path, VideoContainer container);
