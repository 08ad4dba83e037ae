// Matrix builders shared by the mesh transforms and the camera's view matrix.
#include "scene/matrix.h"

#include <cmath>

Matrix4 identityMatrix() {
  return Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 result{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      result.m[i][j] = sum;
    }
  }
  return result;
}

Matrix4 transpose(const Matrix4& a) {
  Matrix4 result{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) result.m[i][j] = a.m[j][i];
  return result;
}

namespace {

// The angle is a float; its sine and cosine are computed in double and then rounded.
void sineCosine(float angle, float* s, float* c) {
  *s = static_cast<float>(std::sin(static_cast<double>(angle)));
  *c = static_cast<float>(std::cos(static_cast<double>(angle)));
}

}  // namespace

Matrix4 rotationX(float angle) {
  float s, c;
  sineCosine(angle, &s, &c);
  return Matrix4{{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
}

Matrix4 rotationY(float angle) {
  float s, c;
  sineCosine(angle, &s, &c);
  return Matrix4{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
}

Matrix4 rotationZ(float angle) {
  float s, c;
  sineCosine(angle, &s, &c);
  return Matrix4{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

Matrix4 translation(float x, float y, float z) {
  return Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}
