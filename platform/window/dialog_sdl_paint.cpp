// Drawing SDL dialogs: every control painted in software into the dialog's pixel buffer, in the
// look of a plain desktop dialog, then copied to the window's surface.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/window/dialog_sdl_internal.h"

namespace platform {
namespace {

constexpr int kBoxSize = 13;        // pixels: the square of a check box, the circle of a radio
constexpr int kBoxTextGap = 4;      // pixels between the box and its text
constexpr int kGroupTextIndent = 8; // pixels from a group box's edge to its caption

// Colours, 0xRRGGBB.
constexpr std::uint32_t kFaceColour = 0xF0F0F0;
constexpr std::uint32_t kTextColour = 0x000000;
constexpr std::uint32_t kGroupLineColour = 0xDCDCDC;
constexpr std::uint32_t kBoxBorderColour = 0x333333;
constexpr std::uint32_t kBoxFillColour = 0xFFFFFF;
constexpr std::uint32_t kPressedFillColour = 0xCCE4F7;
constexpr std::uint32_t kMarkColour = 0x1A1A1A;
constexpr std::uint32_t kButtonFillColour = 0xE1E1E1;
constexpr std::uint32_t kButtonBorderColour = 0xADADAD;
constexpr std::uint32_t kFocusBorderColour = 0x0078D7;
constexpr std::uint32_t kPressedBorderColour = 0x005499;
constexpr std::uint32_t kFocusDotColour = 0x000000;

// Drawing into the dialog's pixel buffer, clipped to it, with coverage-weighted blending.
class Canvas {
 public:
  Canvas(std::vector<std::uint32_t>& pixels, int width, int height)
      : pixels_(pixels), width_(width), height_(height) {}

  void fill(const PixelRect& rect, std::uint32_t colour) {
    const int x0 = std::max(rect.x, 0);
    const int y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.width, width_);
    const int y1 = std::min(rect.y + rect.height, height_);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) pixels_[index(x, y)] = 0xFF000000u | colour;
    }
  }

  // A one-pixel outline just inside the rectangle.
  void outline(const PixelRect& rect, std::uint32_t colour) {
    fill({rect.x, rect.y, rect.width, 1}, colour);
    fill({rect.x, rect.y + rect.height - 1, rect.width, 1}, colour);
    fill({rect.x, rect.y, 1, rect.height}, colour);
    fill({rect.x + rect.width - 1, rect.y, 1, rect.height}, colour);
  }

  // Every other pixel of the outline, as keyboard focus is marked.
  void dottedOutline(const PixelRect& rect, std::uint32_t colour) {
    const int right = rect.x + rect.width - 1;
    const int bottom = rect.y + rect.height - 1;
    for (int x = rect.x; x <= right; ++x) {
      if (((x - rect.x) & 1) == 0) {
        put(x, rect.y, colour);
        put(x, bottom, colour);
      }
    }
    for (int y = rect.y; y <= bottom; ++y) {
      if (((y - rect.y) & 1) == 0) {
        put(rect.x, y, colour);
        put(right, y, colour);
      }
    }
  }

  // A filled circle with a soft edge: each pixel covered by how far its centre lies inside.
  void disc(double centreX, double centreY, double radius, std::uint32_t colour) {
    const int x0 = static_cast<int>(std::floor(centreX - radius - 1));
    const int x1 = static_cast<int>(std::ceil(centreX + radius + 1));
    const int y0 = static_cast<int>(std::floor(centreY - radius - 1));
    const int y1 = static_cast<int>(std::ceil(centreY + radius + 1));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double distance = std::hypot(x + 0.5 - centreX, y + 0.5 - centreY);
        blend(x, y, colour, std::clamp(radius - distance + 0.5, 0.0, 1.0));
      }
    }
  }

  // A straight stroke with round ends and a soft edge.
  void stroke(double xA, double yA, double xB, double yB, double thickness,
              std::uint32_t colour) {
    const double half = thickness / 2;
    const int x0 = static_cast<int>(std::floor(std::min(xA, xB) - half - 1));
    const int x1 = static_cast<int>(std::ceil(std::max(xA, xB) + half + 1));
    const int y0 = static_cast<int>(std::floor(std::min(yA, yB) - half - 1));
    const int y1 = static_cast<int>(std::ceil(std::max(yA, yB) + half + 1));
    const double dx = xB - xA;
    const double dy = yB - yA;
    const double lengthSquared = std::max(dx * dx + dy * dy, 1e-9);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5 - xA;
        const double py = y + 0.5 - yA;
        const double t = std::clamp((px * dx + py * dy) / lengthSquared, 0.0, 1.0);
        const double distance = std::hypot(px - t * dx, py - t * dy);
        blend(x, y, colour, std::clamp(half - distance + 0.5, 0.0, 1.0));
      }
    }
  }

  // Text ink with its cell's top-left at (x, y), clipped to the clip rectangle.
  void text(const TextBitmap& bitmap, int x, int y, std::uint32_t colour, const PixelRect& clip) {
    for (int row = 0; row < bitmap.height; ++row) {
      for (int column = 0; column < bitmap.width; ++column) {
        const std::uint8_t coverage =
            bitmap.coverage[static_cast<std::size_t>(row) * bitmap.width + column];
        if (coverage == 0 || !contains(clip, x + column, y + row)) continue;
        blend(x + column, y + row, colour, coverage / 255.0);
      }
    }
  }

 private:
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }

  void put(int x, int y, std::uint32_t colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[index(x, y)] = 0xFF000000u | colour;
  }

  void blend(int x, int y, std::uint32_t colour, double alpha) {
    if (alpha <= 0.0 || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint32_t& pixel = pixels_[index(x, y)];
    std::uint32_t mixed = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      const double under = (pixel >> shift) & 0xFF;
      const double over = (colour >> shift) & 0xFF;
      const auto channel = static_cast<std::uint32_t>(std::lround(under + (over - under) * alpha));
      mixed |= std::min(channel, 255u) << shift;
    }
    pixel = mixed;
  }

  std::vector<std::uint32_t>& pixels_;
  int width_;
  int height_;
};

bool isPressed(const DialogState& state, const DialogItem& item) {
  return state.mouseDownItem == &item || state.spaceDownItem == &item;
}

// The box of a check box or radio button: its full size with the dialog's own font, smaller with
// the smaller font of a dialog shrunk to fit a small screen.
int boxSize(const DialogState& state) { return std::min(kBoxSize, state.cellHeight + 1); }

// Where a control's text goes: beside the box for check boxes and radio buttons, centred on a
// push button, vertically centred in both.
PixelRect textRect(const DialogState& state, const DialogItem& item) {
  const PixelRect& r = item.rect;
  const int top = r.y + (r.height - state.cellHeight) / 2;
  if (item.kind == ControlKind::PushButton) {
    return {r.x + (r.width - item.label.advance) / 2, top, item.label.advance, state.cellHeight};
  }
  return {r.x + boxSize(state) + kBoxTextGap, top, item.label.advance, state.cellHeight};
}

void paintGroupBox(Canvas& canvas, const DialogState& state, const DialogItem& item) {
  const PixelRect& r = item.rect;
  const int half = state.cellHeight / 2;
  canvas.outline({r.x, r.y + half, r.width, r.height - half}, kGroupLineColour);
  if (item.label.width == 0) return;
  // The caption interrupts the top line.
  const int textX = r.x + kGroupTextIndent;
  canvas.fill({textX - 2, r.y, item.label.advance + 4, state.cellHeight}, kFaceColour);
  canvas.text(item.label, textX, r.y, kTextColour, r);
}

void paintPushButton(Canvas& canvas, const DialogState& state, const DialogItem& item) {
  const bool pressed = isPressed(state, item);
  const bool focused = state.focus == &item;
  canvas.fill(item.rect, pressed ? kPressedFillColour : kButtonFillColour);
  canvas.outline(item.rect, pressed   ? kPressedBorderColour
                            : focused ? kFocusBorderColour
                                      : kButtonBorderColour);
  if (focused) {
    const PixelRect& r = item.rect;
    canvas.outline({r.x + 1, r.y + 1, r.width - 2, r.height - 2}, kFocusBorderColour);
  }
  canvas.text(item.label, textRect(state, item).x, textRect(state, item).y, kTextColour,
              item.rect);
}

void paintBoxButton(Canvas& canvas, const DialogState& state, const DialogItem& item) {
  const PixelRect& r = item.rect;
  const int box = boxSize(state);
  const double scale = static_cast<double>(box) / kBoxSize;  // marks drawn for the full size
  const double boxTop = r.y + (r.height - box) / 2;
  const std::uint32_t fill = isPressed(state, item) ? kPressedFillColour : kBoxFillColour;
  if (item.kind == ControlKind::AutoRadioButton) {
    const double centreX = r.x + box / 2.0;
    const double centreY = boxTop + box / 2.0;
    canvas.disc(centreX, centreY, box / 2.0, kBoxBorderColour);
    canvas.disc(centreX, centreY, box / 2.0 - 1.0, fill);
    if (item.check == kChecked) canvas.disc(centreX, centreY, 3.0 * scale, kMarkColour);
  } else {
    const int top = static_cast<int>(boxTop);
    canvas.fill({r.x, top, box, box}, kBoxBorderColour);
    canvas.fill({r.x + 1, top + 1, box - 2, box - 2}, fill);
    if (item.check == kChecked) {
      const auto x = [&](double at) { return r.x + at * scale; };
      const auto y = [&](double at) { return top + at * scale; };
      canvas.stroke(x(3.0), y(6.5), x(5.5), y(9.0), 1.6 * scale, kMarkColour);
      canvas.stroke(x(5.5), y(9.0), x(10.0), y(3.5), 1.6 * scale, kMarkColour);
    }
  }
  const PixelRect text = textRect(state, item);
  const PixelRect clip{r.x, r.y, r.width, r.height};
  canvas.text(item.label, text.x, text.y, kTextColour, clip);
  if (state.focus == &item) {
    canvas.dottedOutline({text.x - 2, text.y, text.width + 4, text.height}, kFocusDotColour);
  }
}

}  // namespace

void paintDialog(DialogState& state) {
  if (state.destroyed || state.sdlWindow == nullptr) return;
  state.pixels.assign(static_cast<std::size_t>(state.width) * state.height, 0xFF000000u | kFaceColour);
  Canvas canvas(state.pixels, state.width, state.height);
  for (const auto& item : state.items) {
    if ((item->style & kStyleVisible) == 0) continue;
    switch (item->kind) {
      case ControlKind::GroupBox: paintGroupBox(canvas, state, *item); break;
      case ControlKind::PushButton: paintPushButton(canvas, state, *item); break;
      case ControlKind::AutoCheckBox:
      case ControlKind::AutoRadioButton: paintBoxButton(canvas, state, *item); break;
    }
  }
  SDL_Surface* target = SDL_GetWindowSurface(state.sdlWindow);
  if (target == nullptr) return;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      state.pixels.data(), state.width, state.height, 32, state.width * 4,
      SDL_PIXELFORMAT_ARGB8888);
  if (source == nullptr) return;
  SDL_BlitSurface(source, nullptr, target, nullptr);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurface(state.sdlWindow);
}

}  // namespace platform
