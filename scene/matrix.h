// 4 x 4 float matrices for row vectors: a point p is transformed as p · M, with the translation
// in the fourth row. Shaders receive them transposed (see gfx/constant_buffer.h).
#pragma once

struct Matrix4 {
  float m[4][4];
};

Matrix4 identityMatrix();
// a · b, formed row by row: row i of the result is the sum over k of a[i][k] · (row k of b).
Matrix4 multiply(const Matrix4& a, const Matrix4& b);
Matrix4 transpose(const Matrix4& a);
// Rotations by an angle in radians; sine and cosine are taken in double precision from the
// float angle and rounded to float.
Matrix4 rotationX(float angle);
Matrix4 rotationY(float angle);
Matrix4 rotationZ(float angle);
Matrix4 translation(float x, float y, float z);
