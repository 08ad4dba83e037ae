// Every texture the show makes, by its index in the TextureCache. The cache holds 256 entries;
// an index not named here makes a black image.
#pragma once

constexpr int kFractalTreeTexture = 1;  // the water's surface pattern
constexpr int kValueNoiseTexture = 2;   // the clouds
constexpr int kBlobsTexture = 3;        // the sky
constexpr int kFirstCardTexture = 5;    // the text cards follow one another up to the last
constexpr int kLastCardTexture = 17;
constexpr int kMandelbrotTexture = 32;  // also the flash pattern of the cards' variant
