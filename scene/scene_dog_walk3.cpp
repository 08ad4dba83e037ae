// Building the figure scene from its constant tables.
#include "scene/scene_dog_walk3.h"

#include "scene/animated_float.h"
#include "scene/figure_data.h"
#include "scene/mesh.h"

namespace {

using figure::TrackData;
using figure::TrackKind;
using figure::Tracks;

AnimatedFloat* Mesh::*const kTrackMembers[figure::kTrackSlotCount] = {
    &Mesh::translateX, &Mesh::translateY, &Mesh::translateZ,
    &Mesh::rotateX,    &Mesh::rotateY,    &Mesh::rotateZ,
};

AnimatedFloat* makeTrack(const TrackData& data) {
  if (data.kind == TrackKind::kConstant) return new AnimatedFloatConst(data.values[0]);
  AnimatedFloatLinear* curve = new AnimatedFloatLinear(data.times, data.values, data.keyCount);
  if (data.kind == TrackKind::kLooping) curve->loop = true;
  return curve;
}

// Stores a new animated value in each slot the tracks give; a showing's kKeep leaves the slot,
// kBase makes the value again from the base cast.
void setTracks(Mesh* mesh, const Tracks& tracks, const Tracks& base) {
  for (int slot = 0; slot < figure::kTrackSlotCount; ++slot) {
    const TrackData& data = tracks.slot[slot];
    if (data.kind == TrackKind::kKeep) continue;
    AnimatedFloat*& member = mesh->*kTrackMembers[slot];
    delete member;  // a replaced value is never read again
    member = makeTrack(data.kind == TrackKind::kBase ? base.slot[slot] : data);
  }
}

}  // namespace

SceneDogWalk3::SceneDogWalk3(int variant) {
  meshCount = static_cast<std::uint32_t>(figure::kCastCount);
  meshes = new Mesh*[meshCount];

  for (std::uint32_t i = 0; i < meshCount; ++i) {
    const figure::CastMember& member = figure::kCast[i];
    Mesh* mesh = new Mesh();
    if (member.shape != figure::kNoShape) {
      const figure::ShapeData& shape = figure::kShapes[member.shape];
      mesh->setPositions(shape.positions, shape.vertexCount);
      mesh->setIndices(shape.indices, shape.triangleCount);
      const figure::Colour& colour = figure::kColours[member.colour];
      mesh->setColor(colour.r, colour.g, colour.b);
    }
    setTracks(mesh, member.tracks, member.tracks);
    meshes[i] = mesh;
    if (member.shape == figure::kNoShape) camera = mesh;  // the last camera made stays
  }

  for (std::uint32_t i = 0; i < meshCount; ++i) {
    if (figure::kCast[i].parent != figure::kRoot)
      meshes[i]->parent = meshes[figure::kCast[i].parent];
  }

  if (variant >= 1 && variant <= static_cast<int>(figure::kVariantCount)) {
    const figure::VariantData& change = figure::kVariants[variant - 1];
    camera = meshes[change.camera];
    for (std::size_t i = 0; i < change.hiddenRootCount; ++i)
      meshes[change.hiddenRoots[i]]->hidden = true;
    for (std::size_t i = 0; i < change.changeCount; ++i) {
      const figure::MeshChange& row = change.changes[i];
      setTracks(meshes[row.mesh], row.tracks, figure::kCast[row.mesh].tracks);
    }
    for (std::size_t i = 0; i < change.linkCount; ++i) {
      const figure::LinkChange& link = change.links[i];
      meshes[link.mesh]->parent = link.parent == figure::kRoot ? nullptr : meshes[link.parent];
    }
  }

  // A hidden mesh hides everything that hangs from it; a link cleared above keeps a subtree
  // visible. Passes repeat until nothing changes, so the list order does not matter.
  bool changed = true;
  while (changed) {
    changed = false;
    for (std::uint32_t i = 0; i < meshCount; ++i) {
      Mesh* mesh = meshes[i];
      if (!mesh->hidden && mesh->parent != nullptr && mesh->parent->hidden) {
        mesh->hidden = true;
        changed = true;
      }
    }
  }
}
