// Constant data of the animated figure scene: the twenty shapes (S0 to S19), the fourteen
// colours, the cast of 80 meshes with their parents and base tracks, and what each of the six
// showings changes. SceneDogWalk3 builds itself from these tables and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

namespace figure {

// A vertex table and its triangle list.
struct ShapeData {
  const float* positions;  // three floats (x, y, z) per vertex, scene units
  std::uint32_t vertexCount;
  const std::uint16_t* indices;  // three per triangle, counter-clockwise seen from outside
  std::uint32_t triangleCount;
};

// Shapes S0 to S19 at indices 0 to 19.
extern const ShapeData kShapes[];
extern const std::size_t kShapeCount;

// The index list shared by every 8-vertex shape: a six-sided box whose corner k takes the high x
// by bit 0, the high y by bit 1 and the high z by bit 2.
extern const std::uint16_t kBoxIndices[];
extern const std::size_t kBoxIndexCount;

struct Colour {
  float r, g, b;  // alpha stays 1
};

// Colours C1 to C14 at indices 0 to 13.
extern const Colour kColours[];
extern const std::size_t kColourCount;

enum class TrackKind : std::uint8_t {
  kConstant,  // values[0] at every time
  kHolding,   // key-framed; holds its first and last values outside the keys
  kLooping,   // key-framed; repeats with the last key time as its period
  kKeep,      // in a showing's changes: the track stays as it is
  kBase,      // in a showing's changes: a new value made again from the base data
};

constexpr std::size_t kMaxKeys = 4;

// One animated value: key times in track units (5000 per second), values in scene units or
// degrees.
struct TrackData {
  TrackKind kind;
  std::uint32_t keyCount;
  float times[kMaxKeys];
  float values[kMaxKeys];
};

// A mesh's six tracks, in this order.
enum TrackSlot : std::uint8_t {
  kTranslateX,
  kTranslateY,
  kTranslateZ,
  kRotateX,
  kRotateY,
  kRotateZ,
  kTrackSlotCount,
};

struct Tracks {
  TrackData slot[kTrackSlotCount];
};

constexpr std::int8_t kNoShape = -1;  // a camera: tracks only
constexpr std::int8_t kRoot = -1;     // no parent

// One position of the scene's mesh list.
struct CastMember {
  std::int8_t shape;   // index into kShapes, or kNoShape
  std::int8_t colour;  // index into kColours (unused by cameras)
  std::int8_t parent;  // position of the parent, or kRoot
  Tracks tracks;
};

// The 80 positions, in drawing order.
extern const CastMember kCast[];
extern const std::size_t kCastCount;

// A showing's new tracks for one mesh; slots marked kKeep stay as they are.
struct MeshChange {
  std::uint8_t mesh;
  Tracks tracks;
};

// A showing's new parent for one mesh (kRoot clears the link).
struct LinkChange {
  std::uint8_t mesh;
  std::int8_t parent;
};

// What one showing (variant 1 to 6) changes after the base cast is built.
struct VariantData {
  std::uint8_t camera;
  const std::uint8_t* hiddenRoots;
  std::size_t hiddenRootCount;
  const MeshChange* changes;
  std::size_t changeCount;
  const LinkChange* links;
  std::size_t linkCount;
};

// Variants 1 to 6 at indices 0 to 5.
extern const VariantData kVariants[];
extern const std::size_t kVariantCount;

}  // namespace figure
