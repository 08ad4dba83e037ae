// compileHlsl: HLSL in, the device's code block out, or a failure with the compiler's text.
// The block's contents are read back through the backend's own decoder, since what the input
// layout and the GL program rely on lives there.
#include "platform/shader/shader_compiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/shader/gl_shader_code.h"
#include "platform/shader/gl_spirv_phis.h"
#include "platform/shader/hlsl_to_glsl.h"

namespace {

// Every shader test compiles this one source. The SHADER_MOD macro sets the pixel loop's count
// and, only at 13, brings in the line that uses an undeclared name. VS reads all four VS_INPUT
// fields, so every input semantic survives into the code block. The two textures sit at registers
// t0 and t2 and share the one SamplerState.
constexpr const char* kSource = R"(
SamplerState sampleType : register( s0 );
Texture2D texture0 : register( t0 );
Texture2D texture2 : register( t2 );
cbuffer ConstantBuffer : register( b0 )
{
  matrix World;
  float atime;
}
struct VS_INPUT
{
  float4 Pos : POSITION; float4 Color : COLOR; float3 Normal : NORMAL; float2 Uv : TEXCOORD1;
};
struct PS_INPUT { float4 Pos : SV_POSITION; float4 Color : COLOR; float2 Tex : TEXCOORD0; };
PS_INPUT VS( VS_INPUT input )
{
  PS_INPUT output = (PS_INPUT)0;
  output.Pos = mul( input.Pos, World );
  output.Color = input.Color + float4( input.Normal, 0 ) + input.Uv.xyxy;
  output.Tex = output.Pos.xy;
  return output;
}
float4 PS( PS_INPUT input ) : SV_Target
{
  float4 c = texture2.Sample( sampleType, input.Tex ) + texture0.Sample( sampleType, input.Pos.xy );
  [fastopt] for ( int i = 0; i < SHADER_MOD; i++ ) c.x += atime;
#if SHADER_MOD == 13
  c.y = undeclaredName;
#endif
  return c * input.Color;
}
)";

// Owns the compiled block and releases it when the test ends. result starts as kFail, so a compile
// that never ran cannot read as success.
struct Compiled {
  platform::Result result = platform::kFail;
  platform::ShaderCode* code = nullptr;
  std::string messages;

  ~Compiled() {
    if (code != nullptr) code->release();
  }
  // Decodes with the backend's own decoder. It uses EXPECT rather than ASSERT because gtest's
  // ASSERT macros only work in functions returning void. On a decode failure the default content
  // comes back and the caller's checks then fail. code must be non-null.
  platform::gl::ShaderCodeContent content() const {
    platform::gl::ShaderCodeContent decoded;
    EXPECT_TRUE(
        platform::gl::decodeShaderCode(code->bufferPointer(), code->bufferSize(), &decoded));
    return decoded;
  }
};

void compile(const char* source, const char* entry, const char* target, const char* shaderMod,
             Compiled* out) {
  // The list ends at the {nullptr, nullptr} pair.
  const platform::ShaderMacro macros[] = {
      {"VANTOR_INTRO", "1"}, {"SHADER_MOD", shaderMod}, {nullptr, nullptr}};
  out->result = platform::compileHlsl(source, std::strlen(source), macros, entry, target,
                                      &out->code, &out->messages);
}

TEST(ShaderCompiler, VertexStageCarriesItsInputSemanticsWithDistinctLocations) {
  Compiled vertex;
  compile(kSource, "VS", "vs_4_0", "1", &vertex);
  ASSERT_EQ(vertex.result, platform::kOk) << vertex.messages;
  ASSERT_NE(vertex.code, nullptr);
  const platform::gl::ShaderCodeContent content = vertex.content();
  EXPECT_EQ(content.stage, platform::gl::ShaderStage::Vertex);

  struct Expected {
    const char* name;
    std::uint32_t index;
  };
  // Listed in VS_INPUT's declaration order. TEXCOORD1 is split into the name TEXCOORD and the
  // index 1, while semantics with no digits get index 0.
  constexpr Expected kExpected[] = {{"POSITION", 0}, {"COLOR", 0}, {"NORMAL", 0}, {"TEXCOORD", 1}};
  ASSERT_EQ(content.inputs.size(), std::size(kExpected));
  for (std::size_t i = 0; i < std::size(kExpected); ++i) {
    EXPECT_EQ(content.inputs[i].semanticName, kExpected[i].name);
    EXPECT_EQ(content.inputs[i].semanticIndex, kExpected[i].index);
    // Compares each input with every earlier one, so any two inputs sharing a location fail.
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_NE(content.inputs[i].location, content.inputs[j].location);
    }
  }
  // Varyings are matched by semantic between the stages.
  EXPECT_NE(content.glsl.find("out vec4 v_COLOR0;"), std::string::npos) << content.glsl;
  // The vertex output's type comes from PS_INPUT's float2 Tex : TEXCOORD0. The pixel stage must
  // declare the same name for the varying to link.
  EXPECT_NE(content.glsl.find("out vec2 v_TEXCOORD0;"), std::string::npos) << content.glsl;
}

TEST(ShaderCompiler, PixelStageSamplersAreNamedAndBoundAfterTheirTextures) {
  Compiled pixel;
  compile(kSource, "PS", "ps_4_0", "2", &pixel);
  ASSERT_EQ(pixel.result, platform::kOk) << pixel.messages;
  const platform::gl::ShaderCodeContent content = pixel.content();
  EXPECT_EQ(content.stage, platform::gl::ShaderStage::Pixel);
  // Only the vertex stage carries an input table; a pixel block's stays empty.
  EXPECT_TRUE(content.inputs.empty());
  // The binding is the texture's register, t2 giving 2. The combined sampler takes the texture's
  // name, not sampleType.
  EXPECT_NE(content.glsl.find("layout(binding = 2) uniform sampler2D texture2;"), std::string::npos)
      << content.glsl;
  EXPECT_NE(content.glsl.find("layout(binding = 0) uniform sampler2D texture0;"), std::string::npos)
      << content.glsl;
  EXPECT_NE(content.glsl.find("in vec4 v_COLOR0;"), std::string::npos) << content.glsl;
  // The [fastopt] note is a warning: it is reported and the compile still succeeds.
  EXPECT_NE(pixel.messages.find("warning"), std::string::npos);
}

// GLSL ES 3.00 cannot bind in the text: the bindings travel in the block's table instead, and
// the vertex stage does the clip-space work that desktop GL's clip control does.
TEST(ShaderCompiler, EsDialectCarriesBindingsBesideTheTextAndFixesClipSpace) {
  // VANTOR_INTRO is left out here; only the loop count is set.
  const platform::ShaderMacro macros[] = {{"SHADER_MOD", "2"}, {nullptr, nullptr}};
  platform::gl::ShaderCodeContent pixel;
  std::string messages;
  ASSERT_EQ(platform::gl::translateHlsl(kSource, std::strlen(kSource), macros, "PS", "ps_4_0",
                                        platform::gl::ShaderDialect::GlslEs300, &pixel,
                                        &messages),
            platform::kOk)
      << messages;
  EXPECT_EQ(pixel.dialect, platform::gl::ShaderDialect::GlslEs300);
  // rfind starting at position 0 only matches at the start, so this checks that the text begins
  // with the version line.
  EXPECT_EQ(pixel.glsl.rfind("#version 300 es\n", 0), 0u) << pixel.glsl;
  // No binding qualifier may appear anywhere in ES text.
  EXPECT_EQ(pixel.glsl.find("binding"), std::string::npos) << pixel.glsl;
  struct Expected {
    platform::gl::BindingKind kind;
    const char* name;
    std::uint32_t binding;
  };
  // The b0 cbuffer appears as PixelConstants0, at the pixel stage's base binding rather than at 0.
  const Expected kExpected[] = {
      {platform::gl::BindingKind::Sampler, "texture0", 0},
      {platform::gl::BindingKind::Sampler, "texture2", 2},
      {platform::gl::BindingKind::UniformBlock, "PixelConstants0",
       platform::gl::kPixelConstantBufferBase},
  };
  for (const Expected& expected : kExpected) {
    SCOPED_TRACE(expected.name);
    // Counting the matches, rather than stopping at the first, makes a duplicated entry fail as
    // well as a missing one.
    int found = 0;
    for (const platform::gl::ResourceBinding& binding : pixel.bindings) {
      if (binding.name != expected.name) continue;
      ++found;
      EXPECT_EQ(binding.kind, expected.kind);
      EXPECT_EQ(binding.binding, expected.binding);
    }
    EXPECT_EQ(found, 1);
    // Each name in the table must also be declared in the text, so the two stay in step.
    EXPECT_NE(pixel.glsl.find(expected.name), std::string::npos) << pixel.glsl;
  }

  platform::gl::ShaderCodeContent vertex;
  ASSERT_EQ(platform::gl::translateHlsl(kSource, std::strlen(kSource), macros, "VS", "vs_4_0",
                                        platform::gl::ShaderDialect::GlslEs300, &vertex,
                                        &messages),
            platform::kOk)
      << messages;
  // The Y flip and the depth remap z' = 2z - w turn the [0, w] depth range into [-w, w]. For
  // example, z = 0 gives -w and z = w gives w.
  EXPECT_NE(vertex.glsl.find("gl_Position.y = -gl_Position.y;"), std::string::npos)
      << vertex.glsl;
  EXPECT_NE(vertex.glsl.find("gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;"),
            std::string::npos)
      << vertex.glsl;
}

TEST(ShaderCompiler, MacrosSelectTheCompiledCode) {
  struct Case {
    const char* shaderMod;
    bool compiles;
  };
  // 1 and 12 differ only in the loop count and both compile. 13 switches on the #if block that
  // reads undeclaredName.
  constexpr Case kCases[] = {{"1", true}, {"12", true}, {"13", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.shaderMod);
    Compiled pixel;
    compile(kSource, "PS", "ps_4_0", c.shaderMod, &pixel);
    EXPECT_EQ(pixel.result == platform::kOk, c.compiles) << pixel.messages;
    EXPECT_EQ(pixel.code != nullptr, c.compiles);
    if (!c.compiles) {
      // The compiler's own diagnostic names the culprit and its line.
      EXPECT_NE(pixel.messages.find("undeclaredName"), std::string::npos) << pixel.messages;
      EXPECT_NE(pixel.messages.find(":28:"), std::string::npos) << pixel.messages;
    }
  }
}

TEST(ShaderCompiler, RefusesWhatItCannotCompile) {
  struct Case {
    const char* entry;
    const char* target;
    platform::Result result;
  };
  // A missing entry point is a plain compile failure. An unsupported target (a geometry profile)
  // is an invalid argument. Both must still fill messages.
  constexpr Case kCases[] = {
      {"Missing", "ps_4_0", platform::kFail},
      {"VS", "gs_4_0", platform::kInvalidArgument},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.entry);
    Compiled out;
    // The follow-up null check proves that a failing compile overwrites the caller's pointer
    // rather than leaving it as it was.
    out.code = reinterpret_cast<platform::ShaderCode*>(1);  // must be reset to null
    const platform::ShaderMacro macros[] = {{"SHADER_MOD", "1"}, {nullptr, nullptr}};
    out.result = platform::compileHlsl(kSource, std::strlen(kSource), macros, c.entry, c.target,
                                       &out.code, &out.messages);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.code, nullptr);
    EXPECT_FALSE(out.messages.empty());
  }
}

// Encodes a hand-built content and decodes it again. Each input is {name, index, location}, as the
// checks on inputs[0].location == 2 and inputs[1].semanticIndex == 3 show.
TEST(ShaderCodeBlock, RoundTripsAndRefusesDamagedBytes) {
  platform::gl::ShaderCodeContent content;
  content.stage = platform::gl::ShaderStage::Vertex;
  content.dialect = platform::gl::ShaderDialect::GlslEs300;
  content.inputs = {{"POSITION", 0, 2}, {"TEXCOORD", 3, 0}};
  content.bindings = {{platform::gl::BindingKind::Sampler, "texture3", 3},
                      {platform::gl::BindingKind::UniformBlock, "VertexConstants0", 0}};
  content.glsl = "#version 300 es\nvoid main() {}\n";
  const std::vector<std::uint8_t> bytes = platform::gl::encodeShaderCode(content);

  platform::gl::ShaderCodeContent decoded;
  ASSERT_TRUE(platform::gl::decodeShaderCode(bytes.data(), bytes.size(), &decoded));
  EXPECT_EQ(decoded.glsl, content.glsl);
  ASSERT_EQ(decoded.inputs.size(), 2u);
  EXPECT_EQ(decoded.inputs[1].semanticName, "TEXCOORD");
  EXPECT_EQ(decoded.inputs[1].semanticIndex, 3u);
  EXPECT_EQ(decoded.inputs[0].location, 2u);
  EXPECT_EQ(decoded.dialect, content.dialect);
  ASSERT_EQ(decoded.bindings.size(), 2u);
  EXPECT_EQ(decoded.bindings[0].kind, platform::gl::BindingKind::Sampler);
  EXPECT_EQ(decoded.bindings[0].name, "texture3");
  EXPECT_EQ(decoded.bindings[0].binding, 3u);
  EXPECT_EQ(decoded.bindings[1].kind, platform::gl::BindingKind::UniformBlock);

  // Empty, very short and one-byte-short buffers are all refused, so the decoder checks sizes
  // before it reads.
  for (std::size_t size : {std::size_t{0}, std::size_t{7}, bytes.size() - 1}) {
    EXPECT_FALSE(platform::gl::decodeShaderCode(bytes.data(), size, &decoded)) << size;
  }
  // One trailing byte is also refused: the buffer must end exactly where the content does.
  std::vector<std::uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(platform::gl::decodeShaderCode(longer.data(), longer.size(), &decoded));
  std::vector<std::uint8_t> foreign = bytes;
  // Inverting every bit of the first byte must make the header unrecognised.
  foreign[0] ^= 0xFF;
  EXPECT_FALSE(platform::gl::decodeShaderCode(foreign.data(), foreign.size(), &decoded));
}

TEST(ShaderCodeBlock, SemanticsSplitIntoUpperCaseNameAndIndex) {
  struct Case {
    const char* semantic;
    const char* name;
    std::uint32_t index;
  };
  // Names are upper-cased whatever their input case, and trailing digits become the index. Cases
  // with no digits, such as POSITION, yield 0.
  constexpr Case kCases[] = {
      {"POSITION", "POSITION", 0}, {"TexCoord12", "TEXCOORD", 12}, {"color0", "COLOR", 0}};
  for (const Case& c : kCases) {
    std::string name;
    // Starting at 99 proves the split writes the index even when there are no digits.
    std::uint32_t index = 99;
    platform::gl::splitSemantic(c.semantic, &name, &index);
    EXPECT_EQ(name, c.name) << c.semantic;
    EXPECT_EQ(index, c.index) << c.semantic;
  }
}

// Each malformed module must be refused and left word-for-word as it was.
TEST(SpirvPhiRewrite, LeavesWhatItCannotReadUntouched) {
  const std::vector<std::vector<std::uint32_t>> modules = {
      {},                                                        // no header
      {0x12345678, 0x10000, 0, 10, 0},                           // not SPIR-V
      {0x07230203, 0x10000, 0, 10, 0, (5u << 16) | 245u, 1, 2},  // instruction runs past the end
      {0x07230203, 0x10000, 0, 10, 0, 0},                        // zero-length instruction
  };
  for (std::size_t i = 0; i < modules.size(); ++i) {
    // The copy is the one handed over; the original stays for the comparison.
    std::vector<std::uint32_t> words = modules[i];
    EXPECT_FALSE(platform::gl::demotePhisToVariables(&words)) << i;
    EXPECT_EQ(words, modules[i]) << i;
  }
}

}  // namespace
