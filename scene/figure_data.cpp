// Constant data of the animated figure scene: shapes, colours, the cast with its base tracks and
// the six showings' changes. The vertex and index tables between the "generated shapes" markers
// come from tools/figure_shapes.py, which also checks their counts, boxes and winding; edit the
// script, not the tables.
//
// Frames: every figure stands on the ground plane z = 0 and, in its own frame, faces -y with z
// up, so a limb swings forward with a negative rotateX. Walkers' torsos ride at z = 1.9199 and
// their hips sit 0.28 below, so that a hanging leg (1.64 long) reaches the ground; the dog's body
// rides at z = 1.06919 with its legs (1.154 long) hung at its underside.
#include "scene/figure_data.h"

#include <initializer_list>
#include <iterator>

namespace figure {
namespace {

// ---- generated shapes (tools/figure_shapes.py) ----
// S0: dog body
constexpr float kS0Positions[] = {
    -1.037f, -1.7f, 0.0f,
    1.037f, -1.7f, 0.0f,
    -1.037f, 1.515f, 0.0f,
    1.037f, 1.515f, 0.0f,
    -1.037f, -1.7f, 1.381f,
    1.037f, -1.7f, 1.381f,
    -1.037f, 1.515f, 1.381f,
    1.037f, 1.515f, 1.381f,
    -0.78f, -2.174f, 0.3f,
    0.78f, -2.174f, 0.3f,
    0.78f, -2.174f, 1.381f,
    -0.78f, -2.174f, 1.381f,
};
constexpr std::uint16_t kS0Indices[] = {
    0, 2, 3, 3, 1, 0,
    4, 5, 7, 7, 6, 4,
    8, 9, 10, 10, 11, 8,
    1, 3, 7, 7, 5, 1,
    3, 2, 6, 6, 7, 3,
    2, 0, 4, 4, 6, 2,
    0, 1, 9, 9, 8, 0,
    1, 5, 10, 10, 9, 1,
    5, 4, 11, 11, 10, 5,
    4, 0, 8, 8, 11, 4,
};

// S1: dog leg
constexpr float kS1Positions[] = {
    -0.1303f, -0.17f, -0.45f,
    0.1303f, -0.17f, -0.45f,
    -0.1303f, 0.1813f, -0.45f,
    0.1303f, 0.1813f, -0.45f,
    -0.1303f, -0.17f, 0.1339f,
    0.1303f, -0.17f, 0.1339f,
    -0.1303f, 0.1813f, 0.1339f,
    0.1303f, 0.1813f, 0.1339f,
    -0.085f, -0.11f, -0.93f,
    -0.085f, 0.1f, -0.93f,
    0.085f, 0.1f, -0.93f,
    0.085f, -0.11f, -0.93f,
    -0.1f, -0.2f, -1.07f,
    -0.1f, 0.11f, -1.07f,
    0.1f, 0.11f, -1.07f,
    0.1f, -0.2f, -1.07f,
    -0.1303f, -0.3557f, -1.154f,
    -0.1303f, 0.13f, -1.154f,
    0.1303f, 0.13f, -1.154f,
    0.1303f, -0.3557f, -1.154f,
};
constexpr std::uint16_t kS1Indices[] = {
    16, 17, 18, 18, 19, 16,
    4, 5, 7, 7, 6, 4,
    0, 1, 5, 5, 4, 0,
    1, 3, 7, 7, 5, 1,
    3, 2, 6, 6, 7, 3,
    2, 0, 4, 4, 6, 2,
    0, 2, 9, 9, 8, 0,
    2, 3, 10, 10, 9, 2,
    3, 1, 11, 11, 10, 3,
    1, 0, 8, 8, 11, 1,
    8, 9, 13, 13, 12, 8,
    9, 10, 14, 14, 13, 9,
    10, 11, 15, 15, 14, 10,
    11, 8, 12, 12, 15, 11,
    12, 13, 17, 17, 16, 12,
    13, 14, 18, 18, 17, 13,
    14, 15, 19, 19, 18, 14,
    15, 12, 16, 16, 19, 15,
};

// S2: dog head
constexpr float kS2Positions[] = {
    -0.3f, -0.24f, 0.4f,
    0.3f, -0.24f, 0.4f,
    -0.3f, 0.36f, 0.4f,
    0.3f, 0.36f, 0.4f,
    -0.3f, -0.24f, 0.8f,
    0.3f, -0.24f, 0.8f,
    -0.3f, 0.36f, 0.8f,
    0.3f, 0.36f, 0.8f,
    -0.19f, -0.58f, 0.44f,
    0.19f, -0.58f, 0.44f,
    0.19f, -0.58f, 0.68f,
    -0.19f, -0.58f, 0.68f,
    -0.24f, 0.0f, 0.0f,
    -0.24f, 0.58f, 0.0f,
    0.24f, 0.58f, 0.0f,
    0.24f, 0.0f, 0.0f,
    0.3915f, 0.02f, 0.94f,
    0.3915f, 0.2f, 0.94f,
    0.3915f, 0.2f, 1.016f,
    0.3915f, 0.02f, 1.016f,
    -0.3915f, 0.2f, 0.94f,
    -0.3915f, 0.02f, 0.94f,
    -0.3915f, 0.02f, 1.016f,
    -0.3915f, 0.2f, 1.016f,
};
constexpr std::uint16_t kS2Indices[] = {
    12, 13, 14, 14, 15, 12,
    4, 5, 7, 7, 6, 4,
    8, 9, 10, 10, 11, 8,
    16, 17, 18, 18, 19, 16,
    3, 2, 6, 6, 7, 3,
    20, 21, 22, 22, 23, 20,
    0, 1, 9, 9, 8, 0,
    1, 5, 10, 10, 9, 1,
    5, 4, 11, 11, 10, 5,
    4, 0, 8, 8, 11, 4,
    0, 2, 13, 13, 12, 0,
    2, 3, 14, 14, 13, 2,
    3, 1, 15, 15, 14, 3,
    1, 0, 12, 12, 15, 1,
    1, 3, 17, 17, 16, 1,
    3, 7, 18, 18, 17, 3,
    7, 5, 19, 19, 18, 7,
    5, 1, 16, 16, 19, 5,
    2, 0, 21, 21, 20, 2,
    0, 4, 22, 22, 21, 0,
    4, 6, 23, 23, 22, 4,
    6, 2, 20, 20, 23, 6,
};

// S3: dog's lower jaw
constexpr float kS3Positions[] = {
    -0.13f, -0.7435f, -0.0708f,
    0.13f, -0.7435f, -0.0708f,
    -0.2175f, 0.2594f, -0.0708f,
    0.2175f, 0.2594f, -0.0708f,
    -0.13f, -0.7435f, 0.06f,
    0.13f, -0.7435f, 0.06f,
    -0.2175f, 0.2594f, 0.1177f,
    0.2175f, 0.2594f, 0.1177f,
};

// S4: tail segment
constexpr float kS4Positions[] = {
    -0.137761f, -0.115363f, -0.043377f,
    0.137761f, -0.115363f, -0.043377f,
    -0.137761f, 0.479185f, -0.043377f,
    0.137761f, 0.479185f, -0.043377f,
    -0.137761f, -0.115363f, 0.232145f,
    0.137761f, -0.115363f, 0.232145f,
    -0.137761f, 0.479185f, 0.232145f,
    0.137761f, 0.479185f, 0.232145f,
};

// S5: lead
constexpr float kS5Positions[] = {
    -0.0492575f, -0.0492575f, 0.0f,
    0.0492575f, -0.0492575f, 0.0f,
    -0.0492575f, 0.0492575f, 0.0f,
    0.0492575f, 0.0492575f, 0.0f,
    -0.0492575f, -0.0492575f, 5.49405f,
    0.0492575f, -0.0492575f, 5.49405f,
    -0.0492575f, 0.0492575f, 5.49405f,
    0.0492575f, 0.0492575f, 5.49405f,
};

// S6: walker torso
constexpr float kS6Positions[] = {
    -0.45f, -0.24f, -0.1732f,
    0.45f, -0.24f, -0.1732f,
    -0.45f, 0.24f, -0.1732f,
    0.45f, 0.24f, -0.1732f,
    -0.6236f, -0.3034f, 1.305f,
    0.6223f, -0.3034f, 1.305f,
    -0.6236f, 0.3034f, 1.305f,
    0.6223f, 0.3034f, 1.305f,
};

// S7: walker leg
constexpr float kS7Positions[] = {
    -0.1179f, -0.2f, -0.75f,
    0.3876f, -0.2f, -0.75f,
    -0.1179f, 0.2854f, -0.75f,
    0.3876f, 0.2854f, -0.75f,
    -0.1179f, -0.2f, 0.1892f,
    0.3876f, -0.2f, 0.1892f,
    -0.1179f, 0.2854f, 0.1892f,
    0.3876f, 0.2854f, 0.1892f,
    -0.07f, -0.14f, -1.46f,
    -0.07f, 0.2f, -1.46f,
    0.33f, 0.2f, -1.46f,
    0.33f, -0.14f, -1.46f,
    -0.09f, -0.5241f, -1.64f,
    -0.09f, 0.2f, -1.64f,
    0.36f, 0.2f, -1.64f,
    0.36f, -0.5241f, -1.64f,
};
constexpr std::uint16_t kS7Indices[] = {
    12, 13, 14, 14, 15, 12,
    4, 5, 7, 7, 6, 4,
    0, 1, 5, 5, 4, 0,
    1, 3, 7, 7, 5, 1,
    3, 2, 6, 6, 7, 3,
    2, 0, 4, 4, 6, 2,
    0, 2, 9, 9, 8, 0,
    2, 3, 10, 10, 9, 2,
    3, 1, 11, 11, 10, 3,
    1, 0, 8, 8, 11, 1,
    8, 9, 13, 13, 12, 8,
    9, 10, 14, 14, 13, 9,
    10, 11, 15, 15, 14, 10,
    11, 8, 12, 12, 15, 11,
};

// S8: walker arm
constexpr float kS8Positions[] = {
    -0.1555f, -0.14f, -0.46f,
    0.1555f, -0.14f, -0.46f,
    -0.1555f, 0.1658f, -0.46f,
    0.1555f, 0.1658f, -0.46f,
    -0.1555f, -0.14f, 0.133f,
    0.1555f, -0.14f, 0.133f,
    -0.1555f, 0.1658f, 0.133f,
    0.1555f, 0.1658f, 0.133f,
    -0.12f, -0.4253f, -0.8582f,
    -0.12f, -0.16f, -0.8582f,
    0.12f, -0.16f, -0.8582f,
    0.12f, -0.4253f, -0.8582f,
};
constexpr std::uint16_t kS8Indices[] = {
    8, 9, 10, 10, 11, 8,
    4, 5, 7, 7, 6, 4,
    0, 1, 5, 5, 4, 0,
    1, 3, 7, 7, 5, 1,
    3, 2, 6, 6, 7, 3,
    2, 0, 4, 4, 6, 2,
    0, 2, 9, 9, 8, 0,
    2, 3, 10, 10, 9, 2,
    3, 1, 11, 11, 10, 3,
    1, 0, 8, 8, 11, 1,
};

// S9: hand
constexpr float kS9Positions[] = {
    -0.139754f, -0.0702963f, -0.0629372f,
    0.0879794f, -0.0702963f, -0.0629372f,
    -0.139754f, 0.0702963f, -0.0629372f,
    0.0879794f, 0.0702963f, -0.0629372f,
    -0.139754f, -0.0702963f, 0.149437f,
    0.0879794f, -0.0702963f, 0.149437f,
    -0.139754f, 0.0702963f, 0.149437f,
    0.0879794f, 0.0702963f, 0.149437f,
};

// S10: walker head
constexpr float kS10Positions[] = {
    0.0f, -0.02f, -0.06953f,
    0.0f, 0.15f, 0.02f,
    -0.120208153f, 0.106066017f, 0.02f,
    -0.17f, 0.0f, 0.02f,
    -0.120208153f, -0.141421356f, 0.02f,
    0.0f, -0.2f, 0.02f,
    0.120208153f, -0.141421356f, 0.02f,
    0.17f, 0.0f, 0.02f,
    0.120208153f, 0.106066017f, 0.02f,
    0.0f, 0.29f, 0.2f,
    -0.233345238f, 0.205060967f, 0.2f,
    -0.33f, 0.0f, 0.2f,
    -0.233345238f, -0.240416306f, 0.2f,
    0.0f, -0.34f, 0.2f,
    0.233345238f, -0.240416306f, 0.2f,
    0.33f, 0.0f, 0.2f,
    0.233345238f, 0.205060967f, 0.2f,
    0.0f, 0.342f, 0.4f,
    -0.301793174f, 0.241830519f, 0.4f,
    -0.4268f, 0.0f, 0.4f,
    -0.301793174f, -0.254558441f, 0.4f,
    0.0f, -0.4422f, 0.4f,
    0.296702005f, -0.254558441f, 0.4f,
    0.4196f, 0.0f, 0.4f,
    0.296702005f, 0.241830519f, 0.4f,
    0.0f, 0.32f, 0.58f,
    -0.261629509f, 0.22627417f, 0.58f,
    -0.37f, 0.0f, 0.58f,
    -0.261629509f, -0.233345238f, 0.58f,
    0.0f, -0.33f, 0.58f,
    0.261629509f, -0.233345238f, 0.58f,
    0.37f, 0.0f, 0.58f,
    0.261629509f, 0.22627417f, 0.58f,
    0.0f, 0.21f, 0.74f,
    -0.169705627f, 0.148492424f, 0.74f,
    -0.24f, 0.0f, 0.74f,
    -0.169705627f, -0.155563492f, 0.74f,
    0.0f, -0.22f, 0.74f,
    0.169705627f, -0.155563492f, 0.74f,
    0.24f, 0.0f, 0.74f,
    0.169705627f, 0.148492424f, 0.74f,
    0.0f, 0.0f, 0.8103f,
};
constexpr std::uint16_t kS10Indices[] = {
    0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 5, 4,
    0, 6, 5, 0, 7, 6, 0, 8, 7, 0, 1, 8,
    1, 10, 9, 1, 2, 10, 2, 11, 10, 2, 3, 11,
    3, 12, 11, 3, 4, 12, 4, 13, 12, 4, 5, 13,
    5, 14, 13, 5, 6, 14, 6, 15, 14, 6, 7, 15,
    7, 16, 15, 7, 8, 16, 8, 9, 16, 8, 1, 9,
    9, 18, 17, 9, 10, 18, 10, 19, 18, 10, 11, 19,
    11, 20, 19, 11, 12, 20, 12, 21, 20, 12, 13, 21,
    13, 22, 21, 13, 14, 22, 14, 23, 22, 14, 15, 23,
    15, 24, 23, 15, 16, 24, 16, 17, 24, 16, 9, 17,
    17, 26, 25, 17, 18, 26, 18, 27, 26, 18, 19, 27,
    19, 28, 27, 19, 20, 28, 20, 29, 28, 20, 21, 29,
    21, 30, 29, 21, 22, 30, 22, 31, 30, 22, 23, 31,
    23, 32, 31, 23, 24, 32, 24, 25, 32, 24, 17, 25,
    25, 34, 33, 25, 26, 34, 26, 35, 34, 26, 27, 35,
    27, 36, 35, 27, 28, 36, 28, 37, 36, 28, 29, 37,
    29, 38, 37, 29, 30, 38, 30, 39, 38, 30, 31, 39,
    31, 40, 39, 31, 32, 40, 32, 33, 40, 32, 25, 33,
    41, 33, 34, 41, 34, 35, 41, 35, 36, 41, 36, 37,
    41, 37, 38, 41, 38, 39, 41, 39, 40, 41, 40, 33,
};

// S11: cap
constexpr float kS11Positions[] = {
    -0.296f, -0.3f, -0.05345f,
    0.296f, -0.3f, -0.05345f,
    -0.296f, 0.3388f, -0.05345f,
    0.296f, 0.3388f, -0.05345f,
    -0.296f, -0.3f, 0.25f,
    0.296f, -0.3f, 0.25f,
    -0.296f, 0.3388f, 0.25f,
    0.296f, 0.3388f, 0.25f,
    -0.21f, -0.21f, 0.4101f,
    0.21f, -0.21f, 0.4101f,
    0.21f, 0.25f, 0.4101f,
    -0.21f, 0.25f, 0.4101f,
    -0.25f, -0.8887f, -0.05345f,
    0.25f, -0.8887f, -0.05345f,
    0.25f, -0.8887f, -0.01f,
    -0.25f, -0.8887f, -0.01f,
};
constexpr std::uint16_t kS11Indices[] = {
    0, 2, 3, 3, 1, 0,
    8, 9, 10, 10, 11, 8,
    12, 13, 14, 14, 15, 12,
    1, 3, 7, 7, 5, 1,
    3, 2, 6, 6, 7, 3,
    2, 0, 4, 4, 6, 2,
    4, 5, 9, 9, 8, 4,
    5, 7, 10, 10, 9, 5,
    7, 6, 11, 11, 10, 7,
    6, 4, 8, 8, 11, 6,
    0, 1, 13, 13, 12, 0,
    1, 5, 14, 14, 13, 1,
    5, 4, 15, 15, 14, 5,
    4, 0, 12, 12, 15, 4,
};

// S12: torso of walker C
constexpr float kS12Positions[] = {
    -0.4f, -0.24f, -0.1732f,
    0.4f, -0.24f, -0.1732f,
    -0.4f, 0.24f, -0.1732f,
    0.4f, 0.24f, -0.1732f,
    -0.5801f, -0.3034f, 0.8425f,
    0.5801f, -0.3034f, 0.8425f,
    -0.5801f, 0.3034f, 0.8425f,
    0.5801f, 0.3034f, 0.8425f,
};

// S13: skirt
constexpr float kS13Positions[] = {
    -0.8525f, -0.5051f, -0.4498f,
    0.8455f, -0.5051f, -0.4498f,
    -0.8525f, 0.4783f, -0.4498f,
    0.8455f, 0.4783f, -0.4498f,
    -0.44f, -0.27f, 0.3457f,
    0.44f, -0.27f, 0.3457f,
    -0.44f, 0.27f, 0.3457f,
    0.44f, 0.27f, 0.3457f,
};

// S14: blouse
constexpr float kS14Positions[] = {
    -0.5f, -0.34f, 0.0f,
    0.5f, -0.34f, 0.0f,
    -0.5f, 0.34f, 0.0f,
    0.5f, 0.34f, 0.0f,
    -0.7274f, -0.4512f, 0.8293f,
    0.7274f, -0.4512f, 0.8293f,
    -0.7274f, 0.4512f, 0.8293f,
    0.7274f, 0.4512f, 0.8293f,
};

// S15: sphere: puffed sleeve
constexpr float kS15Positions[] = {
    0.0f, 0.0f, 0.347673f,
    1.5053477e-17f, 0.245841936f, 0.245841936f,
    -0.1738365f, 0.1738365f, 0.245841936f,
    -0.245841936f, 3.0106954e-17f, 0.245841936f,
    -0.1738365f, -0.1738365f, 0.245841936f,
    -4.5160431e-17f, -0.245841936f, 0.245841936f,
    0.1738365f, -0.1738365f, 0.245841936f,
    0.245841936f, -6.0213908e-17f, 0.245841936f,
    0.1738365f, 0.1738365f, 0.245841936f,
    2.12888313e-17f, 0.347673f, 2.12888313e-17f,
    -0.245841936f, 0.245841936f, 2.12888313e-17f,
    -0.347673f, 4.25776627e-17f, 2.12888313e-17f,
    -0.245841936f, -0.245841936f, 2.12888313e-17f,
    -6.3866494e-17f, -0.347673f, 2.12888313e-17f,
    0.245841936f, -0.245841936f, 2.12888313e-17f,
    0.347673f, -8.51553253e-17f, 2.12888313e-17f,
    0.245841936f, 0.245841936f, 2.12888313e-17f,
    1.5053477e-17f, 0.245841936f, -0.245841936f,
    -0.1738365f, 0.1738365f, -0.245841936f,
    -0.245841936f, 3.0106954e-17f, -0.245841936f,
    -0.1738365f, -0.1738365f, -0.245841936f,
    -4.5160431e-17f, -0.245841936f, -0.245841936f,
    0.1738365f, -0.1738365f, -0.245841936f,
    0.245841936f, -6.0213908e-17f, -0.245841936f,
    0.1738365f, 0.1738365f, -0.245841936f,
    0.0f, 0.0f, -0.347673f,
};
constexpr std::uint16_t kS15Indices[] = {
    0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5,
    0, 5, 6, 0, 6, 7, 0, 7, 8, 0, 8, 1,
    1, 9, 10, 1, 10, 2, 2, 10, 11, 2, 11, 3,
    3, 11, 12, 3, 12, 4, 4, 12, 13, 4, 13, 5,
    5, 13, 14, 5, 14, 6, 6, 14, 15, 6, 15, 7,
    7, 15, 16, 7, 16, 8, 8, 16, 9, 8, 9, 1,
    9, 17, 18, 9, 18, 10, 10, 18, 19, 10, 19, 11,
    11, 19, 20, 11, 20, 12, 12, 20, 21, 12, 21, 13,
    13, 21, 22, 13, 22, 14, 14, 22, 23, 14, 23, 15,
    15, 23, 24, 15, 24, 16, 16, 24, 17, 16, 17, 9,
    25, 18, 17, 25, 19, 18, 25, 20, 19, 25, 21, 20,
    25, 22, 21, 25, 23, 22, 25, 24, 23, 25, 17, 24,
};

// S16: vehicle body
constexpr float kS16Positions[] = {
    -2.001f, -4.6f, -1.2f,
    2.001f, -4.6f, -1.2f,
    -2.001f, 4.6f, -1.2f,
    2.001f, 4.6f, -1.2f,
    -2.001f, -4.6f, 0.95f,
    2.001f, -4.6f, 0.95f,
    -2.001f, 4.6f, 0.95f,
    2.001f, 4.6f, 0.95f,
    1.9f, 5.1f, -1.1f,
    -1.9f, 5.1f, -1.1f,
    -1.9f, 5.1f, 0.6f,
    1.9f, 5.1f, 0.6f,
    1.8f, 5.437f, -1.1f,
    -1.8f, 5.437f, -1.1f,
    -1.8f, 5.437f, -0.55f,
    1.8f, 5.437f, -0.55f,
    -1.9f, -5.1f, -1.1f,
    1.9f, -5.1f, -1.1f,
    1.9f, -5.1f, 0.8f,
    -1.9f, -5.1f, 0.8f,
    -1.8f, -5.463f, -1.1f,
    1.8f, -5.463f, -1.1f,
    1.8f, -5.463f, -0.55f,
    -1.8f, -5.463f, -0.55f,
    -1.6f, -4.0f, -1.597f,
    -1.6f, 4.0f, -1.597f,
    1.6f, 4.0f, -1.597f,
    1.6f, -4.0f, -1.597f,
    -1.85f, -4.4f, 2.3f,
    1.85f, -4.4f, 2.3f,
    1.85f, 2.6f, 2.3f,
    -1.85f, 2.6f, 2.3f,
    -1.7f, -4.2f, 2.875f,
    1.7f, -4.2f, 2.875f,
    1.7f, 1.9f, 2.875f,
    -1.7f, 1.9f, 2.875f,
};
constexpr std::uint16_t kS16Indices[] = {
    24, 25, 26, 26, 27, 24,
    32, 33, 34, 34, 35, 32,
    20, 21, 22, 22, 23, 20,
    1, 3, 7, 7, 5, 1,
    12, 13, 14, 14, 15, 12,
    2, 0, 4, 4, 6, 2,
    3, 2, 9, 9, 8, 3,
    2, 6, 10, 10, 9, 2,
    6, 7, 11, 11, 10, 6,
    7, 3, 8, 8, 11, 7,
    8, 9, 13, 13, 12, 8,
    9, 10, 14, 14, 13, 9,
    10, 11, 15, 15, 14, 10,
    11, 8, 12, 12, 15, 11,
    0, 1, 17, 17, 16, 0,
    1, 5, 18, 18, 17, 1,
    5, 4, 19, 19, 18, 5,
    4, 0, 16, 16, 19, 4,
    16, 17, 21, 21, 20, 16,
    17, 18, 22, 22, 21, 17,
    18, 19, 23, 23, 22, 18,
    19, 16, 20, 20, 23, 19,
    0, 2, 25, 25, 24, 0,
    2, 3, 26, 26, 25, 2,
    3, 1, 27, 27, 26, 3,
    1, 0, 24, 24, 27, 1,
    4, 5, 29, 29, 28, 4,
    5, 7, 30, 30, 29, 5,
    7, 6, 31, 31, 30, 7,
    6, 4, 28, 28, 31, 6,
    28, 29, 33, 33, 32, 28,
    29, 30, 34, 34, 33, 29,
    30, 31, 35, 35, 34, 30,
    31, 28, 32, 32, 35, 31,
};

// S17: wheel
constexpr float kS17Positions[] = {
    -0.8f, -0.8f, 0.0f,
    0.8f, -0.8f, 0.0f,
    -0.8f, 0.8f, 0.0f,
    0.8f, 0.8f, 0.0f,
    -0.8f, -0.8f, 0.943356f,
    0.8f, -0.8f, 0.943356f,
    -0.8f, 0.8f, 0.943356f,
    0.8f, 0.8f, 0.943356f,
};

// S18: ellipsoid: ball
constexpr float kS18Positions[] = {
    0.0f, 0.0f, 0.227229f,
    1.620338e-17f, 0.264621278f, 0.160675167f,
    -0.1871155f, 0.1871155f, 0.160675167f,
    -0.264621278f, 3.24067601e-17f, 0.160675167f,
    -0.1871155f, -0.1871155f, 0.160675167f,
    -4.86101401e-17f, -0.264621278f, 0.160675167f,
    0.1871155f, -0.1871155f, 0.160675167f,
    0.264621278f, -6.48135202e-17f, 0.160675167f,
    0.1871155f, 0.1871155f, 0.160675167f,
    2.29150398e-17f, 0.374231f, 1.39137634e-17f,
    -0.264621278f, 0.264621278f, 1.39137634e-17f,
    -0.374231f, 4.58300796e-17f, 1.39137634e-17f,
    -0.264621278f, -0.264621278f, 1.39137634e-17f,
    -6.87451194e-17f, -0.374231f, 1.39137634e-17f,
    0.264621278f, -0.264621278f, 1.39137634e-17f,
    0.374231f, -9.16601593e-17f, 1.39137634e-17f,
    0.264621278f, 0.264621278f, 1.39137634e-17f,
    1.620338e-17f, 0.264621278f, -0.160675167f,
    -0.1871155f, 0.1871155f, -0.160675167f,
    -0.264621278f, 3.24067601e-17f, -0.160675167f,
    -0.1871155f, -0.1871155f, -0.160675167f,
    -4.86101401e-17f, -0.264621278f, -0.160675167f,
    0.1871155f, -0.1871155f, -0.160675167f,
    0.264621278f, -6.48135202e-17f, -0.160675167f,
    0.1871155f, 0.1871155f, -0.160675167f,
    0.0f, 0.0f, -0.227229f,
};
constexpr std::uint16_t kS18Indices[] = {
    0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5,
    0, 5, 6, 0, 6, 7, 0, 7, 8, 0, 8, 1,
    1, 9, 10, 1, 10, 2, 2, 10, 11, 2, 11, 3,
    3, 11, 12, 3, 12, 4, 4, 12, 13, 4, 13, 5,
    5, 13, 14, 5, 14, 6, 6, 14, 15, 6, 15, 7,
    7, 15, 16, 7, 16, 8, 8, 16, 9, 8, 9, 1,
    9, 17, 18, 9, 18, 10, 10, 18, 19, 10, 19, 11,
    11, 19, 20, 11, 20, 12, 12, 20, 21, 12, 21, 13,
    13, 21, 22, 13, 22, 14, 14, 22, 23, 14, 23, 15,
    15, 23, 24, 15, 24, 16, 16, 24, 17, 16, 17, 9,
    25, 18, 17, 25, 19, 18, 25, 20, 19, 25, 21, 20,
    25, 22, 21, 25, 23, 22, 25, 24, 23, 25, 17, 24,
};

// S19: long hair
constexpr float kS19Positions[] = {
    -0.4614f, -0.42f, -0.04f,
    0.4614f, -0.42f, -0.04f,
    -0.4614f, 0.2244f, -0.04f,
    0.4614f, 0.2244f, -0.04f,
    -0.4614f, -0.42f, 0.2713f,
    0.4614f, -0.42f, 0.2713f,
    -0.4614f, 0.2244f, 0.2713f,
    0.4614f, 0.2244f, 0.2713f,
    -0.42f, -0.7302f, -0.45f,
    0.42f, -0.7302f, -0.45f,
    0.42f, -0.7302f, 0.2f,
    -0.42f, -0.7302f, 0.2f,
    -0.4f, -0.46f, -0.85f,
    0.4f, -0.46f, -0.85f,
    0.4f, -0.72f, -0.85f,
    -0.4f, -0.72f, -0.85f,
    -0.3f, -0.5f, -1.159f,
    0.3f, -0.5f, -1.159f,
    0.3f, -0.68f, -1.159f,
    -0.3f, -0.68f, -1.159f,
};
constexpr std::uint16_t kS19Indices[] = {
    0, 2, 3, 3, 1, 0,
    4, 5, 7, 7, 6, 4,
    8, 9, 10, 10, 11, 8,
    1, 3, 7, 7, 5, 1,
    3, 2, 6, 6, 7, 3,
    2, 0, 4, 4, 6, 2,
    16, 17, 18, 18, 19, 16,
    1, 5, 10, 10, 9, 1,
    5, 4, 11, 11, 10, 5,
    4, 0, 8, 8, 11, 4,
    0, 1, 13, 13, 12, 0,
    1, 9, 14, 14, 13, 1,
    9, 8, 15, 15, 14, 9,
    8, 0, 12, 12, 15, 8,
    12, 13, 17, 17, 16, 12,
    13, 14, 18, 18, 17, 13,
    14, 15, 19, 19, 18, 14,
    15, 12, 16, 16, 19, 15,
};

// ---- end of generated shapes ----

}  // namespace

const std::uint16_t kBoxIndices[] = {
    0, 2, 3, 3, 1, 0,  // -z
    4, 5, 7, 7, 6, 4,  // +z
    0, 1, 5, 5, 4, 0,  // -y
    1, 3, 7, 7, 5, 1,  // +x
    3, 2, 6, 6, 7, 3,  // +y
    2, 0, 4, 4, 6, 2,  // -x
};
const std::size_t kBoxIndexCount = std::size(kBoxIndices);

namespace {

template <std::size_t N>
constexpr ShapeData box(const float (&positions)[N]) {
  static_assert(N == 8 * 3, "a box has eight corners");
  return {positions, N / 3, kBoxIndices, std::size(kBoxIndices) / 3};
}

template <std::size_t N, std::size_t M>
constexpr ShapeData shape(const float (&positions)[N], const std::uint16_t (&indices)[M]) {
  static_assert(N % 3 == 0 && M % 3 == 0);
  return {positions, N / 3, indices, M / 3};
}

}  // namespace

const ShapeData kShapes[] = {
    shape(kS0Positions, kS0Indices),    // dog body
    shape(kS1Positions, kS1Indices),    // dog leg
    shape(kS2Positions, kS2Indices),    // dog head
    box(kS3Positions),                  // dog's lower jaw
    box(kS4Positions),                  // tail segment
    box(kS5Positions),                  // lead
    box(kS6Positions),                  // walker torso
    shape(kS7Positions, kS7Indices),    // walker leg
    shape(kS8Positions, kS8Indices),    // walker arm
    box(kS9Positions),                  // hand
    shape(kS10Positions, kS10Indices),  // walker head
    shape(kS11Positions, kS11Indices),  // cap
    box(kS12Positions),                 // torso of walker C
    box(kS13Positions),                 // skirt
    box(kS14Positions),                 // blouse
    shape(kS15Positions, kS15Indices),  // sphere: puffed sleeve
    shape(kS16Positions, kS16Indices),  // vehicle body
    box(kS17Positions),                 // wheel
    shape(kS18Positions, kS18Indices),  // ellipsoid: ball
    shape(kS19Positions, kS19Indices),  // long hair
};
const std::size_t kShapeCount = std::size(kShapes);

const Colour kColours[] = {
    {0.691406f, 0.34375f, 0.105469f},   // C1 dog
    {0.03125f, 0.03125f, 0.53125f},     // C2 lead
    {0.339844f, 0.878906f, 0.773438f},  // C3 torso of B
    {0.527344f, 0.429688f, 0.03125f},   // C4 legs of B, ball
    {0.597656f, 0.890625f, 0.835938f},  // C5 arms of B and E
    {0.835938f, 0.894531f, 0.648438f},  // C6 hands, walker C
    {0.890625f, 0.835938f, 0.597656f},  // C7 heads
    {0.339844f, 0.878906f, 0.339844f},  // C8 cap of B
    {0.6875f, 0.101563f, 0.101563f},    // C9 clothes of C
    {0.109375f, 0.109375f, 0.691406f},  // C10 vehicle
    {0.335938f, 0.335938f, 0.335938f},  // C11 wheels
    {0.109375f, 0.347656f, 0.691406f},  // C12 torsos and caps of E
    {0.34375f, 0.777344f, 0.878906f},   // C13 legs of E
    {0.878906f, 0.773438f, 0.339844f},  // C14 hair of C
};
const std::size_t kColourCount = std::size(kColours);

namespace {

// Shape and colour names as the cast table uses them.
constexpr std::int8_t kS0 = 0, kS1 = 1, kS2 = 2, kS3 = 3, kS4 = 4, kS5 = 5, kS6 = 6, kS7 = 7,
                      kS8 = 8, kS9 = 9, kS10 = 10, kS11 = 11, kS12 = 12, kS13 = 13, kS14 = 14,
                      kS15 = 15, kS16 = 16, kS17 = 17, kS18 = 18, kS19 = 19;
constexpr std::int8_t kC1 = 0, kC2 = 1, kC3 = 2, kC4 = 3, kC5 = 4, kC6 = 5, kC7 = 6, kC8 = 7,
                      kC9 = 8, kC10 = 9, kC11 = 10, kC12 = 11, kC13 = 12, kC14 = 13;
constexpr std::int8_t kNoColour = 0;

constexpr TrackData constant(float value) { return {TrackKind::kConstant, 1, {0.0f}, {value}}; }

constexpr TrackData curve(TrackKind kind, std::initializer_list<float> times,
                          std::initializer_list<float> values) {
  // Evaluated while the tables are compiled, so a malformed row stops the build.
  if (times.size() != values.size() || times.size() < 2 || times.size() > kMaxKeys)
    throw "a key-framed track needs 2 to 4 keys with one value each";
  TrackData track{kind, static_cast<std::uint32_t>(times.size()), {}, {}};
  std::size_t i = 0;
  for (float t : times) track.times[i++] = t;
  i = 0;
  for (float v : values) track.values[i++] = v;
  for (i = 1; i < times.size(); ++i) {
    if (!(track.times[i] > track.times[i - 1])) throw "key times must increase";
  }
  return track;
}

constexpr TrackData holding(std::initializer_list<float> times,
                            std::initializer_list<float> values) {
  return curve(TrackKind::kHolding, times, values);
}

constexpr TrackData looping(std::initializer_list<float> times,
                            std::initializer_list<float> values) {
  return curve(TrackKind::kLooping, times, values);
}

// A holding curve of zeros: the still rotations of an animated limb keep its key times.
constexpr TrackData zeros(std::initializer_list<float> times) {
  TrackData track = curve(TrackKind::kHolding, times, times);
  for (float& v : track.values) v = 0.0f;
  return track;
}

constexpr TrackData kKeep = {TrackKind::kKeep, 0, {}, {}};
constexpr TrackData kBase = {TrackKind::kBase, 0, {}, {}};

// A part held at a constant offset and attitude in its parent's frame.
constexpr Tracks fixed(float tx, float ty, float tz, float rx = 0.0f, float ry = 0.0f,
                       float rz = 0.0f) {
  return {{constant(tx), constant(ty), constant(tz), constant(rx), constant(ry), constant(rz)}};
}

// A limb at a constant offset swinging about X; its other two rotations are zero curves with the
// swing's key times.
constexpr Tracks swinging(float tx, float ty, float tz, std::initializer_list<float> times,
                          std::initializer_list<float> degrees) {
  return {{constant(tx), constant(ty), constant(tz), looping(times, degrees), zeros(times),
           zeros(times)}};
}

// A showing's swing for a limb whose offset is rebuilt from the base data.
constexpr Tracks reswung(std::initializer_list<float> times, std::initializer_list<float> degrees,
                         std::initializer_list<float> stillTimes) {
  return {{kBase, kBase, kBase, looping(times, degrees), zeros(stillTimes), zeros(stillTimes)}};
}

constexpr Tracks kAllBase = {{kBase, kBase, kBase, kBase, kBase, kBase}};

// Key times, track units.
constexpr std::initializer_list<float> kStride = {0.0f, 800.0f, 1600.0f};  // 0.32 s walk cycle
constexpr std::initializer_list<float> kSlowStride = {0.0f, 1600.0f, 3200.0f};  // walker C
constexpr std::initializer_list<float> kWag = {0.0f, 480.0f, 960.0f};           // the tail
constexpr std::initializer_list<float> kWagStill = {0.0f, 480.0f, 800.0f, 960.0f};
constexpr std::initializer_list<float> kHeadTurn = {0.0f, 8000.0f, 8800.0f, 10400.0f};
constexpr std::initializer_list<float> kMove = {0.0f, 16000.0f};  // 3.2 s across a showing

// Where the parts of a walker sit on its torso (S6; walker C's torso is shorter).
constexpr float kHipLeft = 0.145f;     // leg S7 is off centre: these two mirror each other
constexpr float kHipRight = -0.415f;
constexpr float kHipZ = -0.28f;
constexpr float kShoulderX = 0.76f;
constexpr float kShoulderZ = 1.12f;
constexpr float kNeckZ = 1.33f;
constexpr float kCapZ = 0.64f;  // on the head
// A hand at the end of the bent forearm (S8).
constexpr Tracks kHandOnArm = fixed(0.025f, -0.29f, -0.88f);

// Walker C's torso (S12) carries its head and arms lower.
constexpr float kShoulderCX = 0.70f;
constexpr float kShoulderCZ = 1.02f;
constexpr float kNeckCZ = 1.12f;

// A standing walker's limbs sway a little on the walk cycle's keys.
constexpr Tracks standingLeg(float x) {
  return swinging(x, 0.0f, kHipZ, kStride, {-2.0f, 2.0f, -2.0f});
}
constexpr Tracks standingArm(float x, float phase) {
  return swinging(x, 0.0f, kShoulderZ, kStride, {6.0f * phase, -3.0f * phase, 6.0f * phase});
}

// Wheel hubs in the vehicle's frame: the wheel's thickness points to +x, so the left pair sits
// one wheel width further out.
constexpr float kWheelRightX = 1.59363f;
constexpr float kWheelLeftX = -2.54f;
constexpr float kWheelY = 3.81162f;
constexpr float kWheelZ = -1.80395f;

}  // namespace

const CastMember kCast[] = {
    // 0 dog body, walking towards -y.
    {kS0, kC1, kRoot,
     {{holding(kMove, {-0.138634f, -0.138634f}), holding(kMove, {7.5014f, -6.88381f}),
       holding(kMove, {1.06919f, 1.06919f}), constant(0.0f), constant(0.0f), constant(0.0f)}}},
    // 1 to 4 legs: front right, front left, back right, back left; diagonal pairs move together.
    {kS1, kC1, 0, swinging(1.07162f, -1.04959f, 0.0674319f, kStride, {42.0f, -25.8729f, 42.0f})},
    {kS1, kC1, 0, swinging(-1.07162f, -1.04959f, 0.0674319f, kStride, {-20.0f, 40.0f, -20.0f})},
    {kS1, kC1, 0,
     swinging(1.07162f, 1.0f, 0.0674319f, kStride, {-27.5645f, 28.2687f, -27.5444f})},
    {kS1, kC1, 0,
     {{constant(-1.07162f), constant(1.0f), constant(0.0674319f),
       looping(kStride, {35.0f, -22.0382f, 35.0f}), zeros({0.0f, 800.0f}),
       zeros({0.0f, 800.0f})}}},
    // 5 head on the front of the body; 6 its lower jaw, opening and closing.
    {kS2, kC1, 0, fixed(0.0f, -2.2f, 1.15f)},
    {kS3, kC1, 5,
     {{constant(0.0f), constant(0.10f), constant(0.47f),
       looping({0.0f, 2720.0f, 4000.0f}, {16.3074f, -0.433007f, 16.307f}),
       zeros({0.0f, 2720.0f, 4000.0f}), zeros({0.0f, 2720.0f, 4000.0f})}}},
    // 7 to 9 tail, straight back, wagging about Z.
    {kS4, kC1, 0,
     {{constant(0.00370001f), constant(1.51947f), constant(0.603333f), zeros(kWagStill),
       zeros(kWagStill), looping(kWag, {17.7305f, -38.7945f, 17.73f})}}},
    {kS4, kC1, 7,
     {{constant(0.0f), constant(0.562514f), constant(0.0f), zeros(kWagStill), zeros(kWagStill),
       looping(kWag, {29.6427f, -36.4285f, 29.643f})}}},
    {kS4, kC1, 8,
     {{constant(0.0f), constant(0.561146f), constant(1.19209e-07f), zeros(kWagStill),
       zeros(kWagStill), looping(kWag, {37.9819f, -18.5503f, 37.7991f})}}},
    // 10 lead from the dog's collar back to walker B's hand; 11 B's torso at its end.
    {kS5, kC2, 0, fixed(0.0304201f, -1.81113f, 1.2863f, -86.2902f, 0.0f, 0.0f)},
    {kS6, kC3, 10, fixed(0.7957f, 0.851362f, 6.3984f, 86.2902f, 0.0f, 0.0f)},
    // 12, 13 B's legs (left, right); 14 left arm swinging, 16 right arm holding the lead.
    {kS7, kC4, 11, swinging(kHipLeft, 0.0f, kHipZ, kStride, {-22.3351f, 32.665f, -22.335f})},
    {kS7, kC4, 11, swinging(kHipRight, 0.0f, kHipZ, kStride, {27.665f, -32.335f, 27.665f})},
    {kS8, kC5, 11, swinging(kShoulderX, 0.0f, kShoulderZ, kStride, {20.0f, -22.0f, 20.0f})},
    {kS9, kC6, 14, kHandOnArm},
    {kS8, kC5, 11, swinging(-kShoulderX, -0.12f, kShoulderZ, kStride, {-49.0f, -53.0f, -49.0f})},
    {kS9, kC6, 16, kHandOnArm},
    // 18 B's head, turning round to watch walker C go by; 19 its cap.
    {kS10, kC7, 11,
     {{constant(0.0f), constant(0.0f), constant(kNeckZ), zeros(kHeadTurn), zeros(kHeadTurn),
       holding(kHeadTurn, {0.0f, -32.6709f, -100.0f, -145.0f})}}},
    {kS11, kC8, 18, fixed(0.0f, 0.0f, kCapZ)},
    // 20 camera: sweeps round the dog and B as they come.
    {kNoShape, kNoColour, kRoot,
     {{holding({0.0f, 4800.0f, 16000.0f}, {-11.2988f, 1.96993f, 7.64231f}),
       holding({0.0f, 4800.0f, 16000.0f}, {3.26436f, -0.59692f, -3.62074f}),
       holding({0.0f, 4800.0f, 16000.0f}, {3.92288f, 3.92288f, 3.92288f}),
       holding({0.0f, 4800.0f, 16000.0f}, {69.9778f, 69.9778f, 76.9534f}),
       holding({0.0f, 4800.0f, 16000.0f}, {-0.607149f, -0.607149f, -0.922922f}),
       holding({0.0f, 4800.0f, 16000.0f}, {-38.7804f, 35.5551f, 92.5422f})}}},
    // 21 walker C's torso, walking towards +y on the line x = -4.5 (it passes B on B's right).
    {kS12, kC6, kRoot,
     {{holding(kMove, {-4.5f, -4.5f}), holding(kMove, {-4.53538f, 12.0f}),
       holding(kMove, {1.9199f, 1.9199f}), constant(0.0f), constant(0.0f),
       constant(-181.097f)}}},
    {kS10, kC7, 21, fixed(0.0f, 0.0f, kNeckCZ)},  // 22 head
    {kS8, kC6, 21,                                 // 23 left arm
     swinging(kShoulderCX, 0.0f, kShoulderCZ, kSlowStride, {-15.1444f, 34.8632f, -15.144f})},
    {kS9, kC6, 23, kHandOnArm},  // 24
    {kS8, kC6, 21,               // 25 right arm
     swinging(-kShoulderCX, 0.0f, kShoulderCZ, kSlowStride, {30.0f, -18.0f, 30.0f})},
    {kS9, kC6, 25, kHandOnArm},  // 26
    {kS7, kC6, 21, swinging(kHipLeft, 0.0f, kHipZ, kSlowStride, {28.0f, -28.0f, 28.0f})},
    {kS7, kC6, 21, swinging(kHipRight, 0.0f, kHipZ, kSlowStride, {-28.0f, 28.0f, -28.0f})},
    {kS13, kC9, 21, fixed(0.0f, 0.0f, -0.12f)},  // 29 skirt over the hips
    {kS14, kC9, 21, fixed(0.0f, 0.0f, 0.30f)},   // 30 blouse
    {kS15, kC9, 30, fixed(0.66f, 0.0f, 0.70f)},  // 31, 32 puffed sleeves on the blouse
    {kS15, kC9, 30, fixed(-0.66f, 0.0f, 0.70f)},
    // 33 camera: circles walker C, from her front round to her back.
    {kNoShape, kNoColour, kRoot,
     {{holding({0.0f, 5280.0f, 8800.0f}, {-3.67697f, -9.00278f, -4.75163f}),
       holding({0.0f, 5280.0f, 8800.0f}, {1.17316f, 1.17316f, 1.17316f}),
       holding({0.0f, 5280.0f, 8800.0f}, {2.43313f, 2.43313f, 2.43313f}),
       holding({0.0f, 5280.0f, 8800.0f}, {89.6657f, 89.6657f, 89.6657f}),
       holding({0.0f, 5280.0f, 8800.0f}, {4.20854f, 4.20854f, 4.20854f}),
       holding({0.0f, 5280.0f, 8800.0f}, {170.921f, 255.921f, 350.921f})}}},
    // 34 camera: looks down on the dog from its side.
    {kNoShape, kNoColour, kRoot,
     {{holding(kMove, {5.79869f, 3.35958f}), holding(kMove, {5.62435f, -11.242f}),
       holding(kMove, {4.47287f, 4.47287f}), constant(63.4478f), constant(1.70755e-06f),
       holding({0.0f, 15200.0f}, {80.0895f, 60.3582f})}}},
    // 35 vehicle, front towards +y, parked behind the crowd; 36 to 39 its wheels.
    {kS16, kC10, kRoot, fixed(-8.0f, -24.0f, 2.62975f)},
    {kS17, kC11, 35, fixed(kWheelRightX, kWheelY, kWheelZ, 90.0f, 0.0f, 90.0f)},
    {kS17, kC11, 35, fixed(kWheelRightX, -kWheelY, kWheelZ, 90.0f, 50.0f, 90.0f)},
    {kS17, kC11, 35, fixed(kWheelLeftX, kWheelY, kWheelZ, 90.0f, 5.0f, 90.0f)},
    {kS17, kC11, 35, fixed(kWheelLeftX, -kWheelY, kWheelZ, 90.0f, 360.0f, 90.0f)},
    // 40 to 43 torsos of the walkers E1 to E4, standing in a group.
    {kS6, kC12, kRoot, fixed(0.10697f, -16.0304f, 1.9199f, 180.0f, -180.0f, 2.73208e-05f)},
    {kS6, kC12, kRoot, fixed(-2.43502f, -18.0345f, 1.9199f, 180.0f, -180.0f, -90.0f)},
    {kS6, kC12, kRoot, fixed(-2.43502f, -20.2518f, 1.9199f, 180.0f, -180.0f, -90.0f)},
    {kS6, kC12, kRoot, fixed(-0.873186f, -22.4171f, 1.9199f, 180.0f, -180.0f, -50.0f)},
    {kS10, kC7, 42, fixed(0.0f, 0.0f, kNeckZ)},  // 44 head of E3
    // 45 to 48 right arms of E1 to E4 (E3 and E4 swapped between 47, 48 and 65, 64).
    {kS8, kC5, 40, standingArm(-kShoulderX, 1.0f)},
    {kS8, kC5, 41, standingArm(-kShoulderX, 1.0f)},
    {kS8, kC5, 42, standingArm(-kShoulderX, 1.0f)},
    {kS8, kC5, 43, standingArm(-kShoulderX, 1.0f)},
    // 49 to 52 left legs of E1 to E4.
    {kS7, kC13, 40, standingLeg(kHipLeft)},
    {kS7, kC13, 41, standingLeg(kHipLeft)},
    {kS7, kC13, 42, standingLeg(kHipLeft)},
    {kS7, kC13, 43, standingLeg(kHipLeft)},
    {kS9, kC6, 62, kHandOnArm},  // 53 hand of E1's left arm
    {kS9, kC6, 63, kHandOnArm},  // 54 hand of E2's left arm
    // 55 to 58 right legs of E1 to E4.
    {kS7, kC13, 40, standingLeg(kHipRight)},
    {kS7, kC13, 41, standingLeg(kHipRight)},
    {kS7, kC13, 42, standingLeg(kHipRight)},
    {kS7, kC13, 43, standingLeg(kHipRight)},
    {kS10, kC7, 40, fixed(0.0f, 0.0f, kNeckZ)},  // 59 head of E1
    {kS11, kC12, 59, fixed(0.0f, 0.0f, kCapZ)},  // 60 cap of E1
    {kS11, kC12, 68, fixed(0.0f, 0.0f, kCapZ)},  // 61 cap of E2
    // 62 to 65 left arms of E1, E2, E4, E3.
    {kS8, kC5, 40, standingArm(kShoulderX, -1.0f)},
    {kS8, kC5, 41, standingArm(kShoulderX, -1.0f)},
    {kS8, kC5, 43, standingArm(kShoulderX, -1.0f)},
    {kS8, kC5, 42, standingArm(kShoulderX, -1.0f)},
    {kS9, kC6, 45, kHandOnArm},                  // 66 hand of E1's right arm
    {kS9, kC6, 65, kHandOnArm},                  // 67 hand of E3's left arm
    {kS10, kC7, 41, fixed(0.0f, 0.0f, kNeckZ)},  // 68 head of E2
    {kS9, kC6, 46, kHandOnArm},                  // 69 hand of E2's right arm
    {kS9, kC6, 64, kHandOnArm},                  // 70 hand of E4's left arm
    {kS10, kC7, 43, fixed(0.0f, 0.0f, kNeckZ)},  // 71 head of E4
    {kS11, kC12, 71, fixed(0.0f, 0.0f, kCapZ)},  // 72 cap of E4
    {kS9, kC6, 47, kHandOnArm},                  // 73 hand of E3's right arm
    {kS11, kC12, 44, fixed(0.0f, 0.0f, kCapZ)},  // 74 cap of E3
    {kS9, kC6, 48, kHandOnArm},                  // 75 hand of E4's right arm
    // 76 camera: travels along the scene looking across it (-x).
    {kNoShape, kNoColour, kRoot,
     {{holding(kMove, {5.61222f, 5.61222f}), holding(kMove, {-2.52357f, -18.7161f}),
       holding(kMove, {2.26035f, 2.26035f}), constant(90.0f), constant(0.0f),
       constant(90.0f)}}},
    // 77 camera: stands beside the road, looking across it (-x).
    {kNoShape, kNoColour, kRoot, fixed(8.7777f, -0.838725f, 2.83516f, 90.0f, 0.0f, 90.0f)},
    // 78 a ball lying in front of the dog.
    {kS18, kC4, kRoot, fixed(0.3f, -8.6f, 0.227229f)},
    // 79 walker C's long hair, turned half round so that it falls down her back.
    {kS19, kC14, 22, fixed(0.0f, 0.0f, 0.55f, 0.0f, 0.0f, 180.0f)},
};
const std::size_t kCastCount = std::size(kCast);

namespace {

// Variant 1: the dog alone, seen from above at its side.
constexpr std::uint8_t kVariant1Hidden[] = {10, 21, 35, 40, 41, 42, 43, 78};
// Variant 2: the dog leading walker B, B looking straight ahead.
constexpr std::uint8_t kVariant2Hidden[] = {21, 35, 40, 41, 42, 43, 78};
constexpr MeshChange kVariant2Changes[] = {
    {18, {{kKeep, kKeep, kKeep, kKeep, kKeep, constant(0.0f)}}},
};
// Variant 3: walker C alone; hiding the dog also hides the lead and B.
constexpr std::uint8_t kVariant3Hidden[] = {0, 35, 40, 41, 42, 43, 78};
// Variant 4: the dog and B meet walker C.
constexpr std::uint8_t kVariant4Hidden[] = {35, 40, 41, 42, 43, 78};

// Variant 5: everyone. The dog stands looking up at B, who holds the lead from a distance.
constexpr MeshChange kVariant5Changes[] = {
    {0,
     {{holding(kMove, {0.130871f, -0.138634f}), holding(kMove, {-12.1737f, -11.9501f}),
       holding(kMove, {0.937663f, 0.86623f}), constant(-10.0f), constant(0.0f),
       constant(180.0f)}}},
    {1, reswung(kStride, {32.0f, 29.9561f, 31.3659f}, kStride)},
    {2, reswung(kStride, {-30.0f, -25.8042f, -28.724f}, kStride)},
    {3, reswung(kStride, {32.4355f, 28.2687f, 31.4032f}, kStride)},
    {4, reswung(kStride, {-30.0f, -22.0382f, -20.0f}, kStride)},
    {7,
     {{constant(0.00370001f), constant(1.51947f), constant(0.603333f),
       looping(kStride, {34.9789f, 55.1283f, 35.0502f}),
       holding(kWagStill, {1.30153f, 1.52307f, 0.806179f, 0.0f}),
       looping({0.0f, 320.0f, 480.0f}, {-1.85942f, -1.06054f, -1.06677f})}}},
    {8,
     {{constant(0.0f), constant(0.562514f), constant(0.0f),
       looping({-160.0f, 800.0f, 1600.0f}, {0.81329f, 39.9762f, 0.142349f}),
       holding(kWagStill, {-1.36096f, -1.51319f, -1.21943f, 0.0f}),
       looping(kWag, {3.70547f, 4.22382f, 3.69676f})}}},
    {9,
     {{constant(0.0f), constant(0.561146f), constant(1.19209e-07f),
       looping(kStride, {25.0f, 40.0f, 25.1003f}), zeros(kWagStill),
       looping({0.0f, 320.0f, 480.0f}, {-2.01809f, -2.01809f, -2.01809f})}}},
    {10, fixed(-0.472221f, -10.6135f, 2.51892f, -86.2902f, 0.0f, 0.0f)},
    {12,
     {{kBase, kBase, kBase, looping(kStride, {-0.400331f, 0.154564f, -0.40028f}), kBase,
       kBase}}},
    {13,
     {{kBase, kBase, kBase, looping(kStride, {0.958717f, 0.424595f, 0.958767f}), kBase,
       kBase}}},
    {18,
     {{kKeep, kKeep, kKeep, kKeep, kKeep,
       holding({0.0f, 8000.0f, 16000.0f}, {-150.0f, -32.6709f, -5.0f})}}},
    {21, {{kKeep, constant(7.0f), kKeep, kKeep, kKeep, kKeep}}},
    {59,
     {{kKeep, kKeep, kKeep, holding({0.0f, 8640.0f, 16000.0f}, {25.0f, 16.0032f, 0.0f}), kKeep,
       kKeep}}},
};
constexpr LinkChange kVariant5Links[] = {{10, kRoot}};

// Variant 6: the dog and B race along the road; the vehicle follows with E1 to E4 marching
// ahead of it.
constexpr std::uint8_t kVariant6Hidden[] = {10, 21, 78};

constexpr std::initializer_list<float> kTurn = {0.0f, 1600.0f};  // one wheel turn: 0.32 s

constexpr Tracks wheel(float phase, bool loopedAxle) {
  return {{kBase, kBase, kBase,
           loopedAxle ? looping(kTurn, {90.0f, 90.0f}) : holding(kTurn, {90.0f, 90.0f}),
           looping(kTurn, {phase, phase + 360.0f}), holding(kTurn, {90.0f, 90.0f})}};
}

constexpr Tracks marchingTorso(float y) {
  return fixed(0.191682f, y, -0.709855f, 180.0f, -180.0f, 2.73208e-05f);
}

constexpr std::initializer_list<float> kStep = {0.0f, 800.0f};  // a swing that jumps back

constexpr MeshChange kVariant6Changes[] = {
    {36,
     {{holding(kTurn, {1.59363f, 1.71524f}), holding(kTurn, {3.81162f, 3.74313f}),
       constant(-1.80395f), holding(kTurn, {90.0f, 90.0f}), looping(kTurn, {0.0f, 360.0f}),
       holding(kTurn, {90.0f, 90.0f})}}},
    {37, wheel(50.0f, false)},
    {38, wheel(5.0f, false)},
    {39, wheel(360.0f, true)},
    {35,
     {{holding(kMove, {-1.91829f, -1.91829f}), holding({0.0f, 32000.0f}, {-36.3285f, 34.0f}),
       holding(kMove, {2.62975f, 2.62975f}), constant(0.0f), constant(0.0f), constant(0.0f)}}},
    {40, marchingTorso(8.0f)},
    {41, marchingTorso(12.0f)},
    {42, marchingTorso(16.0f)},
    {43, marchingTorso(20.0f)},
    {49, reswung(kStep, {-34.8959f, 60.1041f}, kStride)},
    {50, reswung(kStep, {-34.8959f, 60.1041f}, kStride)},
    {51, reswung(kStep, {-34.8959f, 60.1041f}, kStride)},
    {52, reswung(kStep, {-34.8959f, 60.1041f}, kStride)},
    {55, reswung(kStep, {60.3831f, -34.617f}, kStride)},
    {56, reswung(kStep, {60.3831f, -34.617f}, kStride)},
    {57, reswung(kStep, {60.3831f, -34.617f}, kStride)},
    {58, reswung(kStep, {60.3831f, -34.617f}, kStride)},
    {45, reswung(kStride, {-37.1296f, 92.8704f, -37.13f}, kStride)},
    {46, reswung(kStride, {-37.1296f, 92.8704f, -37.13f}, kStride)},
    {47, reswung(kStride, {-37.1296f, 92.8704f, -37.13f}, kStride)},
    {48, reswung(kStride, {-37.1296f, 92.8704f, -37.13f}, kStride)},
    {62, reswung(kStride, {85.0f, -50.0f, 85.0f}, kStride)},
    {63, reswung(kStride, {85.0f, -50.0f, 85.0f}, kStride)},
    {64, reswung(kStride, {85.0f, -50.0f, 85.0f}, kStride)},
    {65, reswung(kStride, {85.0f, -50.0f, 85.0f}, kStride)},
    {11,
     {{holding(kMove, {-1.09228f, -1.09228f}), holding(kMove, {-9.39358f, 47.2937f}),
       holding(kMove, {1.9199f, 1.9199f}), constant(0.0f), constant(0.0f),
       constant(-180.0f)}}},
    {12, reswung(kStride, {-22.3351f, 57.7332f, -22.335f}, kStride)},
    {13, reswung(kStride, {70.2881f, -32.335f, 70.2882f}, kStride)},
    {14, reswung(kStride, {92.8704f, -77.1296f, 92.87f}, kStride)},
    {16, reswung(kStride, {-55.0f, 85.0f, -55.0f}, kStride)},
    {15, kAllBase},
    {17, kAllBase},
    {19, kAllBase},
    {18, {{kBase, kBase, kBase, zeros(kHeadTurn), zeros(kHeadTurn), constant(-3.99175f)}}},
    {0,
     {{holding(kMove, {1.44441f, 1.44441f}), holding(kMove, {-17.3913f, 72.1363f}),
       holding(kMove, {1.06919f, 1.06919f}), constant(0.0f), constant(0.0f),
       constant(-180.0f)}}},
};
constexpr LinkChange kVariant6Links[] = {
    {40, 35}, {41, 35}, {42, 35}, {43, 35}, {11, kRoot},
};

}  // namespace

const VariantData kVariants[] = {
    {34, kVariant1Hidden, std::size(kVariant1Hidden), nullptr, 0, nullptr, 0},
    {20, kVariant2Hidden, std::size(kVariant2Hidden), kVariant2Changes,
     std::size(kVariant2Changes), nullptr, 0},
    {33, kVariant3Hidden, std::size(kVariant3Hidden), nullptr, 0, nullptr, 0},
    {20, kVariant4Hidden, std::size(kVariant4Hidden), nullptr, 0, nullptr, 0},
    {76, nullptr, 0, kVariant5Changes, std::size(kVariant5Changes), kVariant5Links,
     std::size(kVariant5Links)},
    {77, kVariant6Hidden, std::size(kVariant6Hidden), kVariant6Changes,
     std::size(kVariant6Changes), kVariant6Links, std::size(kVariant6Links)},
};
const std::size_t kVariantCount = std::size(kVariants);

}  // namespace figure
