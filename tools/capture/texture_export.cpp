// Texture export: the exact images the show uploads, made on the CPU by the texture generators
// (no window, no GPU), in the show's order of requests, each written as an RGBA PNG named by its
// texture index.
#include "tools/capture/texture_export.h"

#include <bit>
#include <filesystem>
#include <iterator>
#include <vector>

#include "gfx/texture_cache.h"
#include "gfx/texture_images.h"
#include "platform/os/interrupt.h"
#include "tools/capture/png_writer.h"
#include "tools/capture/progress_bar.h"

std::string exportTextures(const std::string& folder) {
  static_assert(std::endian::native == std::endian::little,
                "texels are written out byte by byte as they lie in memory");
  const std::int64_t count = static_cast<std::int64_t>(std::size(kShowTextureOrder));
  ProgressBar bar(count, "textures");
  std::int64_t done = 0;
  for (const int index : kShowTextureOrder) {
    if (platform::interruptRequested()) break;
    const std::vector<std::uint32_t> image = textureImage(index);
    const std::string path =
        (std::filesystem::path(folder) / (std::to_string(index) + ".png")).string();
    // Lowest byte red, highest alpha: in memory the bytes run red, green, blue, alpha.
    if (std::string error = writePng(path, kTextureSize, kTextureSize,
                                     reinterpret_cast<const std::uint8_t*>(image.data()),
                                     PngChannels::Rgba);
        !error.empty()) {
      return error;
    }
    bar.update(++done);
  }
  bar.finish(done);
  return "";
}
