// The GPU device on OpenGL, checked by drawing tiny frames headless and reading them back: each
// test pins one Direct3D convention the core relies on (clip space and pixel centres, depth,
// culling, texture rows and wrap, the constant record and its matrices, w = 1, input layouts).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/window/display_server.h"
#include "platform/os/environment.h"
#include "platform/gpu/gpu.h"
#include "platform/window/sdl_window_internal.h"
#include "platform/shader/shader_compiler.h"
#include "platform/window/window.h"

namespace {

namespace gpu = platform::gpu;

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;

// The HLSL source compiled once per entry point by compileOrFail; its cbuffer must match
// ConstantRecord byte for byte, and PSTexture's tests of x < 32 and y < 24 split the 64 x 48
// target into quadrants. PSPosition maps the centre of pixel column x to (x + 0.5 - 0.5) / 255,
// which the 8-bit target stores back as the byte x.
constexpr const char* kShaders = R"(
SamplerState sampleType : register( s0 );
Texture2D texture0 : register( t0 );
cbuffer ConstantBuffer : register( b0 )
{
  matrix World;
  matrix View;
  matrix Projection;
  float atime;
  uint width;
  uint height;
  float input_a;
  float input_b;
  float input_c;
  float input_d;
  float input_e;
  int shaderMod;
}
struct VS_INPUT { float4 Pos : POSITION; float4 Color : COLOR; float3 Normal : NORMAL; };
struct PS_INPUT
{
  float4 Pos : SV_POSITION; float4 Color : COLOR; float3 Normal : NORMAL; float2 Tex : TEXCOORD0;
};

PS_INPUT VSPass( VS_INPUT input )
{
  PS_INPUT output = (PS_INPUT)0;
  output.Pos = input.Pos;
  output.Color = input.Color;
  output.Normal = input.Normal;
  return output;
}

PS_INPUT VSTransform( VS_INPUT input )
{
  PS_INPUT output = (PS_INPUT)0;
  output.Pos = mul( input.Pos, World );
  output.Pos = mul( output.Pos, View );
  output.Pos = mul( output.Pos, Projection );
  output.Color = input.Color;
  output.Normal = input.Normal;
  return output;
}

float4 PSColor( PS_INPUT input ) : SV_Target { return input.Color; }

// Red = pixel column, green = pixel row, blue = 1 exactly at the pixel centre.
float4 PSPosition( PS_INPUT input ) : SV_Target
{
  float2 p = input.Pos.xy;
  float centred = ( frac( p.x ) == 0.5 && frac( p.y ) == 0.5 ) ? 1.0 : 0.0;
  return float4( ( p.x - 0.5 ) / 255.0, ( p.y - 0.5 ) / 255.0, centred, 1 );
}

// Quadrants sample texel centres of a 2 x 2 texture, the right half through wrapped coordinates.
float4 PSTexture( PS_INPUT input ) : SV_Target
{
  float2 uv = float2( input.Pos.x < 32 ? 0.25 : 1.25, input.Pos.y < 24 ? -0.75 : 0.75 );
  if ( input.Pos.x >= 32 && input.Pos.y >= 24 ) uv = float2( 2.75, 0.75 );
  return texture0.Sample( sampleType, uv );
}

// Samples an 8 x 8 texture between texels, stretched and wrapped, with linear filtering.
float4 PSStretch( PS_INPUT input ) : SV_Target
{
  return texture0.Sample( sampleType, input.Pos.xy / float2( 37.0, 29.0 ) );
}

// The left half leaves the loop by its break at i == 2, the right half by the loop condition;
// each must keep the colour and distance the loop hands on.
float4 PSLoop( PS_INPUT input ) : SV_Target
{
  float3 colour = float3( 0, 1, 0 );
  float travelled = 0;
  [fastopt] for ( int i = 0; i < 4; i++ )
  {
    if ( input.Pos.x < 32 && i == 2 )
    {
      colour = float3( 1, 0, 0 );
      break;
    }
    travelled += 0.25;
  }
  return float4( colour, travelled );
}

float4 PSConstants( PS_INPUT input ) : SV_Target
{
  return float4( input_a, width / 255.0, height / 255.0, atime );
}
)";

// Three floats of position, four of colour and three of normal: 12 + 16 + 12 = 40 bytes, so the
// colour starts at byte 12 and the normal at byte 28, the offsets kLayout gives.
struct Vertex {
  float position[3];
  float color[4];
  float normal[3];
};
static_assert(sizeof(Vertex) == 40);

// Position is declared with three floats although VS_INPUT reads a float4, so the fourth component
// has to come from the layout's default of 1 and not from the colour that follows it.
constexpr gpu::InputElementDesc kLayout[] = {
    {"POSITION", 0, gpu::Format::R32G32B32Float, 0, 0},
    {"COLOR", 0, gpu::Format::R32G32B32A32Float, 0, 12},
    {"NORMAL", 0, gpu::Format::R32G32B32Float, 0, 28},
};

// The constant record: three matrices stored transposed, then the frame values.
struct ConstantRecord {
  // Each matrix is 64 bytes, so the three end at byte 192; atime, width, height, the five inputs
  // and shaderMod take the next 36 bytes, up to 228.
  float world[16];
  float view[16];
  float projection[16];
  float atime;
  std::uint32_t width;
  std::uint32_t height;
  float inputA, inputB, inputC, inputD, inputE;
  std::int32_t shaderMod;
  // Raises 228 to 240, a multiple of 16, which is the size asserted below and the byteWidth given
  // to the constant buffers.
  std::uint8_t padding[12];
};
static_assert(sizeof(ConstantRecord) == 240);

using Rgba = std::array<std::uint8_t, 4>;

// On failure this records a non-fatal failure that carries the compiler's messages and returns
// null, so callers check the result before use; the caller owns any code returned and must release
// it. The macro list ends with a pair of nulls.
platform::ShaderCode* compileOrFail(const char* entry, const char* target) {
  const platform::ShaderMacro macros[] = {{"SHADER_MOD", "1"}, {nullptr, nullptr}};
  platform::ShaderCode* code = nullptr;
  std::string messages;
  const platform::Result result = platform::compileHlsl(kShaders, std::strlen(kShaders), macros,
                                                        entry, target, &code, &messages);
  EXPECT_EQ(result, platform::kOk) << entry << ": " << messages;
  return code;
}

// One hidden 64 x 48 window with a device for the whole suite; each test sets what it needs.
class GpuTest : public ::testing::Test {
 protected:
  // Runs once before the first test. A static function can only stop early on a failed ASSERT, so
  // SetUp asserts device_ again to fail each test cleanly instead of using null objects.
  static void SetUpTestSuite() {
    if (!platform::display::displayNamed()) {
      // With no display named, the offscreen SDL driver is chosen before the window exists,
      // because the driver is picked when the window system starts.
      platform::setEnvironment("SDL_VIDEODRIVER", "offscreen", false);
    }
    platform::allowHeadlessWindowSystem(true);
    platform::WindowDesc desc;
    desc.title = "gpu test";
    desc.width = kWidth;
    desc.height = kHeight;
    desc.procedure = platform::defaultWindowProcedure;
    desc.hidden = true;
    window_ = platform::createWindow(desc);
    ASSERT_NE(window_, nullptr) << platform::windowSystemError();

    gpu::SwapChainDesc chain;
    chain.width = kWidth;
    chain.height = kHeight;
    chain.outputWindow = window_;
    // The Reference driver type is used here; HardwareIsRefusedOnASoftwareRenderer asks for
    // Hardware and expects it to be refused on a software renderer.
    ASSERT_EQ(gpu::createDeviceAndSwapChain(gpu::DriverType::Reference, chain, &swapChain_,
                                            &device_, &context_),
              platform::kOk);
    gpu::Texture2D* backBuffer = nullptr;
    ASSERT_EQ(gpu::getBuffer(swapChain_, 0, &backBuffer), platform::kOk);
    ASSERT_EQ(gpu::createRenderTargetView(device_, backBuffer, &target_), platform::kOk);
    // The render target view has been made from the back buffer, so this reference can go, as the
    // texture is released once its view exists.
    backBuffer->release();

    gpu::Texture2DDesc depthDesc;
    depthDesc.width = kWidth;
    depthDesc.height = kHeight;
    // Depth and stencil share one 24+8-bit texture the size of the target; tests clear it to 1.0
    // so that any depth below 1 passes the first time.
    depthDesc.format = gpu::Format::D24UnormS8Uint;
    depthDesc.bindFlags = gpu::kBindDepthStencil;
    ASSERT_EQ(gpu::createTexture2D(device_, depthDesc, nullptr, &depthTexture_), platform::kOk);
    ASSERT_EQ(gpu::createDepthStencilView(device_, depthTexture_, &depth_), platform::kOk);
  }

  static void TearDownTestSuite() {
    // Unbinding everything first means the context holds no references once the objects are
    // released; the null checks cover a setup that stopped partway.
    if (context_ != nullptr) gpu::clearState(context_);
    for (gpu::Object* object : std::initializer_list<gpu::Object*>{depth_, depthTexture_, target_,
                                                                   swapChain_, context_, device_}) {
      if (object != nullptr) object->release();
    }
    if (window_ != nullptr) platform::destroyWindow(window_);
  }

  // Puts back the whole per-test state: target and depth bound, a full 64 x 48 viewport,
  // counter-clockwise front faces, a black transparent target and a depth of 1. BackFacesAreCulled
  // calls it again for each of its cases.
  void SetUp() override {
    ASSERT_NE(device_, nullptr);
    std::string error;
    // Other suites' windows may have made their own context current.
    ASSERT_NE(platform::sdl::glContext(window_, platform::sdl::GlRenderer::Software, &error),
              nullptr)
        << error;
    // Clearing the state first drops whatever shaders, buffers and samplers the previous test left
    // bound.
    gpu::clearState(context_);
    gpu::omSetRenderTargets(context_, target_, depth_);
    gpu::Viewport viewport;
    viewport.width = kWidth;
    viewport.height = kHeight;
    gpu::rsSetViewport(context_, viewport);
    gpu::RasterizerDesc raster;
    // addQuad winds counter-clockwise on screen, so with this setting every quad is front-facing.
    raster.frontCounterClockwise = true;
    setRasterizer(raster);
    const float black[4] = {0, 0, 0, 0};
    gpu::clearRenderTargetView(context_, target_, black);
    gpu::clearDepthStencilView(context_, depth_, gpu::kClearDepth | gpu::kClearStencil, 1.0f, 0);
    // draw and every test draw triangle lists, so the topology is set once here.
    gpu::iaSetPrimitiveTopologyTriangleList(context_);
  }

  void TearDown() override {
    gpu::clearState(context_);
    // Releases everything registered through own() after the state is cleared, so the context no
    // longer refers to it.
    for (gpu::Object* object : owned_) object->release();
  }

  // Registers an object for release in TearDown and returns it, so a creation and its bind fit in
  // one call; null is skipped, so a failed creation is harmless here.
  template <class T>
  T* own(T* object) {
    if (object != nullptr) owned_.push_back(object);
    return object;
  }

  void setRasterizer(const gpu::RasterizerDesc& desc) {
    gpu::RasterizerState* state = nullptr;
    ASSERT_EQ(gpu::createRasterizerState(device_, desc, &state), platform::kOk);
    gpu::rsSetState(context_, own(state));
  }

  // Binds a vertex and pixel entry point of kShaders with the standard 40-byte vertex layout.
  void useShaders(const char* vertexEntry, const char* pixelEntry) {
    // The vertex bytecode is needed three times: for the shader, and twice over for the input
    // layout, which is checked against the inputs that entry point reads.
    platform::ShaderCode* vertexCode = compileOrFail(vertexEntry, "vs_4_0");
    platform::ShaderCode* pixelCode = compileOrFail(pixelEntry, "ps_4_0");
    ASSERT_NE(vertexCode, nullptr);
    ASSERT_NE(pixelCode, nullptr);
    gpu::VertexShader* vertex = nullptr;
    gpu::PixelShader* pixel = nullptr;
    gpu::InputLayout* layout = nullptr;
    EXPECT_EQ(gpu::createVertexShader(device_, vertexCode->bufferPointer(),
                                      vertexCode->bufferSize(), &vertex),
              platform::kOk);
    EXPECT_EQ(gpu::createPixelShader(device_, pixelCode->bufferPointer(), pixelCode->bufferSize(),
                                     &pixel),
              platform::kOk);
    EXPECT_EQ(
        gpu::createInputLayout(device_, kLayout, std::size(kLayout), vertexCode->bufferPointer(),
                               vertexCode->bufferSize(), &layout),
        platform::kOk);
    // The bytecode is no longer needed once the shaders and layout exist; the bound objects go
    // through own() so TearDown releases them.
    vertexCode->release();
    pixelCode->release();
    gpu::vsSetShader(context_, own(vertex));
    gpu::psSetShader(context_, own(pixel));
    gpu::iaSetInputLayout(context_, own(layout));
  }

  // Draws triangles given as vertex triples, in one indexed draw.
  void draw(const std::vector<Vertex>& vertices) {
    // Indices are simply 0..n-1 in 16 bits, so one draw covers at most 65536 vertices.
    std::vector<std::uint16_t> indices(vertices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint16_t>(i);
    gpu::Buffer* vertexBuffer = nullptr;
    gpu::Buffer* indexBuffer = nullptr;
    gpu::BufferDesc desc;
    desc.byteWidth = static_cast<std::uint32_t>(vertices.size() * sizeof(Vertex));
    desc.bindFlags = gpu::kBindVertexBuffer;
    gpu::SubresourceData data;
    data.data = vertices.data();
    ASSERT_EQ(gpu::createBuffer(device_, desc, &data, &vertexBuffer), platform::kOk);
    desc.byteWidth = static_cast<std::uint32_t>(indices.size() * sizeof(std::uint16_t));
    desc.bindFlags = gpu::kBindIndexBuffer;
    data.data = indices.data();
    ASSERT_EQ(gpu::createBuffer(device_, desc, &data, &indexBuffer), platform::kOk);
    // Stride 40 and offset 0; DrawsFromTheBufferOffset passes a non-zero offset through the same
    // call.
    gpu::iaSetVertexBuffer(context_, 0, vertexBuffer, sizeof(Vertex), 0);
    gpu::iaSetIndexBuffer(context_, indexBuffer, gpu::Format::R16Uint, 0);
    // The context keeps bound buffers alive; ours can go at once.
    vertexBuffer->release();
    indexBuffer->release();
    // Draws all indices from index 0 with base vertex 0.
    gpu::drawIndexed(context_, static_cast<std::uint32_t>(indices.size()), 0, 0);
  }

  // Copies the render target into pixels_ as 4 bytes per pixel, top row first, which is the layout
  // pixel() reads; a size other than 64 x 48 would make pixel() read the wrong bytes.
  void readBack() {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ASSERT_EQ(gpu::readRenderTarget(context_, target_, &width, &height, &pixels_), platform::kOk);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
  }

  Rgba pixel(std::uint32_t x, std::uint32_t y) const {
    // Row-major RGBA: pixel (31, 23) starts at (23 * 64 + 31) * 4 = 6012.
    const std::size_t at = (std::size_t{y} * kWidth + x) * 4;
    return {pixels_[at], pixels_[at + 1], pixels_[at + 2], pixels_[at + 3]};
  }

  static Vertex vertex(float x, float y, float z, Rgba color) {
    // Bytes become 0..1 floats, so a colour comes back out of the 8-bit target as the same bytes;
    // the normal is the same for every vertex.
    return {{x, y, z},
            {color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, color[3] / 255.0f},
            {0, 0, 1}};
  }

  // Two triangles covering the clip-space rectangle, counter-clockwise on screen (y down).
  static void addQuad(std::vector<Vertex>* out, float left, float top, float right, float bottom,
                      float z, Rgba color) {
    const Vertex topLeft = vertex(left, top, z, color);
    const Vertex bottomLeft = vertex(left, bottom, z, color);
    const Vertex bottomRight = vertex(right, bottom, z, color);
    const Vertex topRight = vertex(right, top, z, color);
    // Top-left, bottom-left, bottom-right runs counter-clockwise with y down, and top-left,
    // bottom-right, top-right does the same.
    out->insert(out->end(), {topLeft, bottomLeft, bottomRight, topLeft, bottomRight, topRight});
  }

  // Static members are shared by every test in the suite: one window and device, made in
  // SetUpTestSuite and released in TearDownTestSuite.
  static inline platform::Window* window_ = nullptr;
  static inline gpu::Device* device_ = nullptr;
  static inline gpu::Context* context_ = nullptr;
  static inline gpu::SwapChain* swapChain_ = nullptr;
  static inline gpu::RenderTargetView* target_ = nullptr;
  static inline gpu::Texture2D* depthTexture_ = nullptr;
  static inline gpu::DepthStencilView* depth_ = nullptr;

  // Owned per test: objects released in TearDown and the last frame read back.
  std::vector<gpu::Object*> owned_;
  std::vector<std::uint8_t> pixels_;
};

constexpr Rgba kRed = {255, 0, 0, 255};
constexpr Rgba kGreen = {0, 255, 0, 255};
constexpr Rgba kBlue = {0, 0, 255, 255};
constexpr Rgba kWhite = {255, 255, 255, 255};
// The clear colour of SetUp, so a pixel that nothing was drawn on reads kClear.
constexpr Rgba kClear = {0, 0, 0, 0};

TEST_F(GpuTest, ClipSpaceMapsAsDirect3DDoesWithTopLeftOriginAndYDown) {
  useShaders("VSPass", "PSColor");
  // Clip-space y = +1 is the top row; the quad covers the top-left quarter exactly.
  std::vector<Vertex> vertices;
  addQuad(&vertices, -1.0f, 1.0f, 0.0f, 0.0f, 0.5f, kGreen);
  draw(vertices);
  readBack();
  EXPECT_EQ(pixel(0, 0), kGreen);
  // Clip x of the centre of pixel 31 is 31.5 / 32 - 1, just below 0, so it is covered; the centre
  // of pixel 32 lies at +0.016 and is not.
  EXPECT_EQ(pixel(31, 23), kGreen);
  EXPECT_EQ(pixel(32, 23), kClear);
  EXPECT_EQ(pixel(31, 24), kClear);
  EXPECT_EQ(pixel(0, kHeight - 1), kClear);

  // Presenting shows the picture and leaves the back buffer as it was, also when the picture
  // shown comes from another target.
  gpu::present(swapChain_, 0, 0);
  // The frame before presenting, to compare with what is left in the target after each of the two
  // presents.
  std::vector<std::uint8_t> before = pixels_;
  readBack();
  EXPECT_EQ(pixels_, before);
  gpu::presentFrom(swapChain_, target_, 0);
  readBack();
  EXPECT_EQ(pixels_, before);
}

TEST_F(GpuTest, PixelStagePositionIsThePixelCentre) {
  useShaders("VSPass", "PSPosition");
  std::vector<Vertex> vertices;
  addQuad(&vertices, -1.0f, 1.0f, 1.0f, -1.0f, 0.5f, kWhite);
  draw(vertices);
  readBack();
  // Mismatches are counted in full, but only the first three are reported, so one error across all
  // 3072 pixels does not flood the log.
  int wrong = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      // Column 63 and row 47 are the largest values, so each fits a byte without clamping.
      const Rgba expected = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 255, 255};
      if (pixel(x, y) != expected && ++wrong <= 3) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") reads " << int{pixel(x, y)[0]} << ", "
                      << int{pixel(x, y)[1]} << ", " << int{pixel(x, y)[2]};
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(GpuTest, DepthTestIsLessThanWithWritesInAZeroToOneRange) {
  useShaders("VSPass", "PSColor");
  std::vector<Vertex> vertices;
  addQuad(&vertices, -1.0f, 1.0f, 1.0f, -1.0f, 0.5f, kRed);    // fills, writes 0.5
  // Under a strict less-than test, equal depth fails: the left half stays red.
  addQuad(&vertices, -1.0f, 1.0f, 0.0f, -1.0f, 0.5f, kGreen);  // equal depth: fails
  addQuad(&vertices, -1.0f, 1.0f, 1.0f, 0.0f, 0.25f, kBlue);   // nearer: passes on the top half
  addQuad(&vertices, 0.0f, 0.0f, 1.0f, -1.0f, 0.75f, kWhite);  // farther: fails
  // z = -0.1 lies outside Direct3D's clip range of 0 to w, so the quad is dropped although it
  // would be nearest.
  addQuad(&vertices, 0.0f, 1.0f, 1.0f, -1.0f, -0.1f, kWhite);  // in front of z = 0: clipped
  draw(vertices);
  readBack();
  // Top half blue from the 0.25 quad; bottom half red, because both the equal quad and the farther
  // quad failed.
  EXPECT_EQ(pixel(5, 5), kBlue);
  EXPECT_EQ(pixel(60, 5), kBlue);
  EXPECT_EQ(pixel(5, 40), kRed);
  EXPECT_EQ(pixel(60, 40), kRed);

  // A depth-only clear lets the same depth through again.
  gpu::clearDepthStencilView(context_, depth_, gpu::kClearDepth, 1.0f, 0);
  vertices.clear();
  addQuad(&vertices, -1.0f, 1.0f, 1.0f, -1.0f, 0.9f, kGreen);
  draw(vertices);
  readBack();
  EXPECT_EQ(pixel(5, 5), kGreen);
}

TEST_F(GpuTest, BackFacesAreCulledWithTheStatedFrontWinding) {
  struct Case {
    bool frontCounterClockwise;
    bool leftDrawn;  // the left triangle is counter-clockwise on screen, the right one clockwise
  };
  constexpr Case kCases[] = {{true, true}, {false, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.frontCounterClockwise ? "counter-clockwise front" : "clockwise front");
    // Each case needs a black target and an empty depth buffer; the rasterizer state that SetUp
    // binds is replaced right after, and both states stay in owned_ until TearDown.
    SetUp();
    gpu::RasterizerDesc raster;
    raster.cullMode = gpu::CullMode::Back;
    raster.frontCounterClockwise = c.frontCounterClockwise;
    setRasterizer(raster);
    useShaders("VSPass", "PSColor");
    // Left: top-left, bottom-left, bottom-right turns counter-clockwise on screen (y down).
    std::vector<Vertex> vertices = {vertex(-1.0f, 1.0f, 0.5f, kRed),
                                    vertex(-1.0f, -1.0f, 0.5f, kRed),
                                    vertex(-0.1f, -1.0f, 0.5f, kRed)};
    // Right: top-left, bottom-right, bottom-left turns clockwise.
    vertices.insert(vertices.end(),
                    {vertex(0.1f, 1.0f, 0.5f, kGreen), vertex(1.0f, -1.0f, 0.5f, kGreen),
                     vertex(0.1f, -1.0f, 0.5f, kGreen)});
    draw(vertices);
    readBack();
    // The left triangle spans screen (0, 0), (0, 48) and (28.8, 48), so the centre of pixel (2,
    // 46) lies inside it; the right one spans (35.2, 0), (64, 48) and (35.2, 48), which holds the
    // centre of (62, 46).
    EXPECT_EQ(pixel(2, kHeight - 2), c.leftDrawn ? kRed : kClear);
    EXPECT_EQ(pixel(kWidth - 2, kHeight - 2), c.leftDrawn ? kClear : kGreen);
  }
}

TEST_F(GpuTest, TextureRowZeroIsAtVZeroAndCoordinatesWrap) {
  useShaders("VSPass", "PSTexture");
  // 2 x 2 texels, rows padded to 12 bytes: row 0 red, green; row 1 blue, white.
  const std::uint8_t texels[] = {255, 0, 0,   255, 0,   255, 0,   255, 9, 9, 9, 9,
                                 0,   0, 255, 255, 255, 255, 255, 255, 9, 9, 9, 9};
  gpu::Texture2DDesc desc;
  desc.width = 2;
  desc.height = 2;
  desc.bindFlags = gpu::kBindShaderResource;
  gpu::SubresourceData data;
  data.data = texels;
  data.rowPitch = 12;
  data.slicePitch = sizeof(texels);
  gpu::Texture2D* texture = nullptr;
  ASSERT_EQ(gpu::createTexture2D(device_, desc, &data, &texture), platform::kOk);
  gpu::ShaderResourceView* view = nullptr;
  ASSERT_EQ(gpu::createShaderResourceView(device_, texture, &view), platform::kOk);
  // The view keeps the texture, as the back buffer was released once its view existed.
  texture->release();  // the view keeps it

  gpu::SamplerState* sampler = nullptr;
  // The default sampler has to wrap here: -0.75 becomes 0.25, 1.25 becomes 0.25, 2.75 becomes
  // 0.75. Every coordinate falls on a texel centre, so filtering does not change the colours.
  ASSERT_EQ(gpu::createSamplerState(device_, gpu::SamplerDesc{}, &sampler), platform::kOk);
  gpu::psSetSampler(context_, 0, own(sampler));
  gpu::psSetShaderResource(context_, 0, own(view));

  std::vector<Vertex> vertices;
  addQuad(&vertices, -1.0f, 1.0f, 1.0f, -1.0f, 0.5f, kWhite);
  draw(vertices);
  readBack();
  EXPECT_EQ(pixel(5, 5), kRed);      // (0.25, -0.75): row 0 through the wrap
  EXPECT_EQ(pixel(60, 5), kRed);     // (1.25, -0.75)
  EXPECT_EQ(pixel(5, 40), kBlue);    // (0.25, 0.75): row 1
  EXPECT_EQ(pixel(60, 40), kWhite);  // (2.75, 0.75)
}

// A grey texture (all four channels equal in every texel) may be stored as one channel; sampled,
// it must give what the four channels give: the colour of the same texels with another alpha,
// filtered, and that colour again as alpha.
TEST_F(GpuTest, GreyTexturesSampleAsTheirFourEqualChannels) {
  useShaders("VSPass", "PSStretch");
  gpu::SamplerState* sampler = nullptr;
  ASSERT_EQ(gpu::createSamplerState(device_, gpu::SamplerDesc{}, &sampler), platform::kOk);
  gpu::psSetSampler(context_, 0, own(sampler));

  // Builds an 8 x 8 texture, binds it, clears, draws a full-window quad and reads back. Because 97
  // is odd, (i * 97 + 13) % 256 gives 64 different values. The pitches are 8 texels * 4 bytes = 32
  // and 8 rows * 32 = 256.
  auto drawWith = [&](std::uint8_t alpha, bool grey) {
    std::vector<std::uint8_t> texels;
    for (int i = 0; i < 64; ++i) {
      const auto v = static_cast<std::uint8_t>((i * 97 + 13) % 256);
      texels.insert(texels.end(), {v, v, v, grey ? v : alpha});
    }
    gpu::Texture2DDesc desc;
    desc.width = 8;
    desc.height = 8;
    desc.bindFlags = gpu::kBindShaderResource;
    gpu::SubresourceData data;
    data.data = texels.data();
    data.rowPitch = 32;
    data.slicePitch = 256;
    gpu::Texture2D* texture = nullptr;
    ASSERT_EQ(gpu::createTexture2D(device_, desc, &data, &texture), platform::kOk);
    gpu::ShaderResourceView* view = nullptr;
    ASSERT_EQ(gpu::createShaderResourceView(device_, texture, &view), platform::kOk);
    texture->release();
    gpu::psSetShaderResource(context_, 0, own(view));
    const float black[4] = {0, 0, 0, 0};
    gpu::clearRenderTargetView(context_, target_, black);
    // Each drawing starts from an empty depth buffer, since both quads lie at the same depth of
    // 0.5.
    gpu::clearDepthStencilView(context_, depth_, gpu::kClearDepth, 1.0f, 0);
    std::vector<Vertex> vertices;
    addQuad(&vertices, -1.0f, 1.0f, 1.0f, -1.0f, 0.5f, kWhite);
    draw(vertices);
    readBack();
  };

  // With alpha fixed at 255 the texels are not grey, so this run gives the colour filtered from
  // the four-channel data, kept for comparison.
  drawWith(255, false);
  const std::vector<std::uint8_t> colour = pixels_;
  // With alpha equal to the colour every channel matches, so this run is the grey texture; its
  // colour must match the first run and its alpha must equal its red.
  drawWith(0, true);
  int between = 0;  // pixels whose value lies strictly between two texel values
  for (std::size_t at = 0; at < pixels_.size(); at += 4) {
    ASSERT_EQ(pixels_[at], colour[at]) << "pixel " << at / 4;
    ASSERT_EQ(pixels_[at + 1], colour[at + 1]) << "pixel " << at / 4;
    ASSERT_EQ(pixels_[at + 2], colour[at + 2]) << "pixel " << at / 4;
    ASSERT_EQ(pixels_[at + 3], pixels_[at]) << "pixel " << at / 4;
    if (pixels_[at] % 97 != 13 % 97) ++between;
  }
  EXPECT_GT(between, 0);
}

TEST_F(GpuTest, ConstantRecordWithTransposedRowVectorMatricesDrivesBothStages) {
  useShaders("VSTransform", "PSConstants");
  // Row-vector matrices (translation in the fourth row): World moves by (0.5, 0.5), View
  // scales x by 0.5, Projection is the identity. Each is stored transposed.
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
  const float view[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Value-initialised, so the padding and the unused inputs are zero.
  ConstantRecord record{};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      // Stored transposed: element (row, column) goes to column * 4 + row, so World's translation
      // at (3, 0) lands at index 3.
      record.world[column * 4 + row] = world[row * 4 + column];
      record.view[column * 4 + row] = view[row * 4 + column];
      record.projection[column * 4 + row] = identity[row * 4 + column];
    }
  }
  record.atime = 1.0f;
  record.width = kWidth;
  record.height = kHeight;
  record.inputA = 0.6f;
  // The shaders shown here never read shaderMod; it is set only so the record is filled out.
  record.shaderMod = 1;

  // Each stage has its own register b0: the pixel stage's buffer differs in input_a only.
  ConstantRecord pixelRecord = record;
  // 0.6 in the vertex stage's buffer would read 153; the 51 expected below shows that the pixel
  // stage reads its own buffer.
  pixelRecord.inputA = 0.2f;
  gpu::BufferDesc desc;
  desc.byteWidth = sizeof(record);
  desc.bindFlags = gpu::kBindConstantBuffer;
  gpu::Buffer* vertexConstants = nullptr;
  gpu::Buffer* pixelConstants = nullptr;
  ASSERT_EQ(gpu::createBuffer(device_, desc, nullptr, &vertexConstants), platform::kOk);
  ASSERT_EQ(gpu::createBuffer(device_, desc, nullptr, &pixelConstants), platform::kOk);
  // Both buffers were created empty and take the whole 240-byte record each; own() registers them
  // here, so the binds below do not register them again.
  gpu::updateSubresource(context_, own(vertexConstants), &record);
  gpu::updateSubresource(context_, own(pixelConstants), &pixelRecord);
  gpu::vsSetConstantBuffer(context_, 0, vertexConstants);
  gpu::psSetConstantBuffer(context_, 0, pixelConstants);

  // A square of half-size 0.25 round the origin, moved by (0.5, 0.5) and then halved in x,
  // covers clip x [0.125, 0.375] and y [0.25, 0.75].
  std::vector<Vertex> vertices;
  addQuad(&vertices, -0.25f, 0.25f, 0.25f, -0.25f, 0.5f, kWhite);
  draw(vertices);
  readBack();
  // Clip x 0.125..0.375 is pixels 36..43; clip y 0.75..0.25 is rows 6..17.
  const Rgba expected = {51, 64, 48, 255};
  EXPECT_EQ(pixel(40, 12), expected);
  // Pixel 34 lies left of column 36 and 46 right of column 43; rows 4 and 20 lie above row 6 and
  // below row 17.
  EXPECT_EQ(pixel(34, 12), kClear);
  EXPECT_EQ(pixel(46, 12), kClear);
  EXPECT_EQ(pixel(40, 4), kClear);
  EXPECT_EQ(pixel(40, 20), kClear);
}

TEST_F(GpuTest, LoopsHandOnTheirValuesWhetherTheyBreakOrRunOut) {
  useShaders("VSPass", "PSLoop");
  std::vector<Vertex> vertices;
  addQuad(&vertices, -1.0f, 1.0f, 1.0f, -1.0f, 0.5f, kWhite);
  draw(vertices);
  readBack();
  // The left half adds 0.25 on passes 0 and 1 before breaking, so alpha is 0.5 and reads 128; the
  // right half runs all four passes, reaching 1.0 and keeping green.
  EXPECT_EQ(pixel(5, 20), (Rgba{255, 0, 0, 128}));
  EXPECT_EQ(pixel(60, 20), (Rgba{0, 255, 0, 255}));
}

TEST_F(GpuTest, ThreeFloatPositionGetsWOne) {
  useShaders("VSPass", "PSColor");
  // The colour after the position starts with 0.25: read as w it would blow the triangle up
  // fourfold and cover the far corner.
  const Rgba quarterRed = {64, 0, 0, 255};
  // Clip (-0.25, 0.25), (-0.25, -0.25) and (0.25, -0.25) land on screen at (24, 18), (24, 30) and
  // (40, 30), a small triangle that holds pixel (28, 26). With w = 64 / 255 it would grow to (-1,
  // 1), (-1, -1), (1, -1) and cover pixel (2, 46).
  const std::vector<Vertex> vertices = {vertex(-0.25f, 0.25f, 0.5f, quarterRed),
                                        vertex(-0.25f, -0.25f, 0.5f, quarterRed),
                                        vertex(0.25f, -0.25f, 0.5f, quarterRed)};
  draw(vertices);
  readBack();
  EXPECT_EQ(pixel(28, 26), quarterRed);
  EXPECT_EQ(pixel(2, kHeight - 2), kClear);
}

TEST_F(GpuTest, DrawsFromTheBufferOffsetBaseVertexAndStartIndex) {
  useShaders("VSPass", "PSColor");
  // Vertices: one stray, a full-window red quad, then a green quad over the left half. Indices:
  // six that would draw the red quad, then the same six again. The buffer offset skips the
  // stray vertex, the base vertex the red quad and the start index the first six indices.
  std::vector<Vertex> vertices = {vertex(0, 0, 0.5f, kRed)};
  // Vertex 0 is the stray one, 1 to 6 are the red quad and 7 to 12 the green one.
  addQuad(&vertices, -1.0f, 1.0f, 1.0f, -1.0f, 0.5f, kRed);
  addQuad(&vertices, -1.0f, 1.0f, 0.0f, -1.0f, 0.5f, kGreen);
  const std::uint16_t indices[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5};
  gpu::Buffer* vertexBuffer = nullptr;
  gpu::Buffer* indexBuffer = nullptr;
  gpu::BufferDesc desc;
  desc.byteWidth = static_cast<std::uint32_t>(vertices.size() * sizeof(Vertex));
  desc.bindFlags = gpu::kBindVertexBuffer;
  gpu::SubresourceData data;
  data.data = vertices.data();
  ASSERT_EQ(gpu::createBuffer(device_, desc, &data, &vertexBuffer), platform::kOk);
  desc.byteWidth = sizeof(indices);
  desc.bindFlags = gpu::kBindIndexBuffer;
  data.data = indices;
  ASSERT_EQ(gpu::createBuffer(device_, desc, &data, &indexBuffer), platform::kOk);
  // Stride 40 with an offset of 40 bytes, so vertex 0 of the draw is the first red one.
  gpu::iaSetVertexBuffer(context_, 0, own(vertexBuffer), sizeof(Vertex), sizeof(Vertex));
  gpu::iaSetIndexBuffer(context_, own(indexBuffer), gpu::Format::R16Uint, 0);
  // Six indices from index 6, each raised by a base vertex of 6, reach the green quad; dropping
  // any of the three skips would draw red or the stray vertex.
  gpu::drawIndexed(context_, 6, 6, 6);
  readBack();
  EXPECT_EQ(pixel(1, 1), kGreen);
  // The green quad covers clip x from -1 to 0, which is columns 0 to 31 on every row.
  EXPECT_EQ(pixel(31, kHeight - 1), kGreen);
  EXPECT_EQ(pixel(32, 1), kClear);
  EXPECT_EQ(pixel(kWidth - 1, kHeight - 1), kClear);
}

TEST_F(GpuTest, InputLayoutMustNameSemanticsTheVertexStageReads) {
  platform::ShaderCode* code = compileOrFail("VSPass", "vs_4_0");
  ASSERT_NE(code, nullptr);
  struct Case {
    const char* semantic;
    std::uint32_t index;
    bool accepted;
  };
  // Semantic names match regardless of case, so "normal" is accepted; VSPass reads no TEXCOORD and
  // no second POSITION, so those two are refused.
  constexpr Case kCases[] = {
      {"POSITION", 0, true}, {"normal", 0, true}, {"TEXCOORD", 0, false}, {"POSITION", 1, false}};
  for (const Case& c : kCases) {
    const gpu::InputElementDesc element = {c.semantic, c.index, gpu::Format::R32G32B32Float, 0, 0};
    gpu::InputLayout* layout = nullptr;
    const platform::Result result = gpu::createInputLayout(
        device_, &element, 1, code->bufferPointer(), code->bufferSize(), &layout);
    EXPECT_EQ(!platform::failed(result), c.accepted) << c.semantic << c.index;
    // A refused layout must also leave the output pointer null, not only return a failing result.
    EXPECT_EQ(layout != nullptr, c.accepted) << c.semantic << c.index;
    if (layout != nullptr) layout->release();
  }
  code->release();
}

TEST_F(GpuTest, HardwareIsRefusedOnASoftwareRenderer) {
  const std::string renderer = gpu::rendererName(device_);
  // The renderer counts as software when its name contains llvmpipe or softpipe; only then must a
  // request for a hardware device be refused.
  const bool software = renderer.find("llvmpipe") != std::string::npos ||
                        renderer.find("softpipe") != std::string::npos;
  gpu::SwapChainDesc chain;
  chain.width = kWidth;
  chain.height = kHeight;
  chain.outputWindow = window_;
  gpu::SwapChain* swapChain = nullptr;
  gpu::Device* device = nullptr;
  gpu::Context* context = nullptr;
  const platform::Result result = gpu::createDeviceAndSwapChain(gpu::DriverType::Hardware, chain,
                                                                &swapChain, &device, &context);
  EXPECT_EQ(result, software ? platform::kUnsupported : platform::kOk) << renderer;
  EXPECT_EQ(device != nullptr, !software);
  // Releases whatever the hardware request made, and nothing when it was refused.
  for (gpu::Object* object : std::initializer_list<gpu::Object*>{swapChain, context, device}) {
    if (object != nullptr) object->release();
  }
}

}  // namespace
