// Writing and reading the compiled-code block: little-endian 32-bit words and length-prefixed
// strings behind a magic word, so a block from elsewhere is refused rather than misread.
#include "platform/shader/gl_shader_code.h"

#include <cctype>
#include <cstring>

namespace platform::gl {
namespace {

// Every block starts with this word and decodeShaderCode refuses any other first word. The
// following version word must equal kVersion exactly, so a block with a different field layout
// fails instead of being misread.
constexpr std::uint32_t kMagic = 0x43534C47;  // "GLSC"
constexpr std::uint32_t kVersion = 2;

// Writes the lowest byte first, so 0x01020304 is pushed as 04 03 02 01 whatever the host's byte
// order.
void putWord(std::vector<std::uint8_t>* out, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8)
    out->push_back(static_cast<std::uint8_t>(word >> shift));
}

// Writes a 32-bit byte count and then the raw bytes with no terminator, so the text may contain
// zero bytes. Reader::string reads this same form back.
void putString(std::vector<std::uint8_t>* out, const std::string& text) {
  putWord(out, static_cast<std::uint32_t>(text.size()));
  out->insert(out->end(), text.begin(), text.end());
}

// Reads forward from the start of a borrowed buffer and never owns or copies the bytes. Each read
// fails rather than running past size_.
class Reader {
 public:
  Reader(const void* data, std::size_t size)
      : bytes_(static_cast<const std::uint8_t*>(data)), size_(size) {}

  bool word(std::uint32_t* value) {
    // position_ never passes size_, so this subtraction cannot wrap. With 10 bytes and position 8,
    // 2 bytes remain and the read fails without moving.
    if (size_ - position_ < 4) return false;
    *value = 0;
    for (int i = 0; i < 4; ++i) *value |= std::uint32_t{bytes_[position_ + i]} << (8 * i);
    position_ += 4;
    return true;
  }

  bool string(std::string* text) {
    std::uint32_t length = 0;
    // The length is checked against the remaining bytes before anything is copied, so an oversized
    // count from bad data fails instead of overreading.
    if (!word(&length) || size_ - position_ < length) return false;
    text->assign(reinterpret_cast<const char*>(bytes_ + position_), length);
    position_ += length;
    return true;
  }

  // True only when every byte has been consumed; decode uses it to refuse trailing bytes.
  bool atEnd() const { return position_ == size_; }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace

// The field order here is exactly the order decodeShaderCode reads: magic, version, stage,
// dialect, the counted inputs, the counted bindings, and the GLSL text last.
std::vector<std::uint8_t> encodeShaderCode(const ShaderCodeContent& content) {
  std::vector<std::uint8_t> out;
  putWord(&out, kMagic);
  putWord(&out, kVersion);
  putWord(&out, static_cast<std::uint32_t>(content.stage));
  putWord(&out, static_cast<std::uint32_t>(content.dialect));
  putWord(&out, static_cast<std::uint32_t>(content.inputs.size()));
  for (const VertexInput& input : content.inputs) {
    putString(&out, input.semanticName);
    putWord(&out, input.semanticIndex);
    putWord(&out, input.location);
  }
  putWord(&out, static_cast<std::uint32_t>(content.bindings.size()));
  for (const ResourceBinding& binding : content.bindings) {
    putWord(&out, static_cast<std::uint32_t>(binding.kind));
    putString(&out, binding.name);
    putWord(&out, binding.binding);
  }
  putString(&out, content.glsl);
  return out;
}

// Checks each enum word against its known values before casting it. On a false return *content may
// already hold the fields read before the failure.
bool decodeShaderCode(const void* data, std::size_t size, ShaderCodeContent* content) {
  if (data == nullptr) return false;
  Reader reader(data, size);
  std::uint32_t magic = 0, version = 0, stage = 0, dialect = 0, inputCount = 0;
  if (!reader.word(&magic) || magic != kMagic || !reader.word(&version) || version != kVersion ||
      !reader.word(&stage) || !reader.word(&dialect) || !reader.word(&inputCount)) {
    return false;
  }
  if (stage != static_cast<std::uint32_t>(ShaderStage::Vertex) &&
      stage != static_cast<std::uint32_t>(ShaderStage::Pixel)) {
    return false;
  }
  if (dialect != static_cast<std::uint32_t>(ShaderDialect::Glsl450) &&
      dialect != static_cast<std::uint32_t>(ShaderDialect::GlslEs300)) {
    return false;
  }
  content->stage = static_cast<ShaderStage>(stage);
  content->dialect = static_cast<ShaderDialect>(dialect);
  content->inputs.clear();
  // inputCount comes from the data itself, but each pass consumes at least 12 bytes, so a huge
  // count on short data stops at the first failed read.
  for (std::uint32_t i = 0; i < inputCount; ++i) {
    VertexInput input;
    if (!reader.string(&input.semanticName) || !reader.word(&input.semanticIndex) ||
        !reader.word(&input.location)) {
      return false;
    }
    content->inputs.push_back(std::move(input));
  }
  std::uint32_t bindingCount = 0;
  if (!reader.word(&bindingCount)) return false;
  content->bindings.clear();
  for (std::uint32_t i = 0; i < bindingCount; ++i) {
    ResourceBinding binding;
    std::uint32_t kind = 0;
    if (!reader.word(&kind) || !reader.string(&binding.name) || !reader.word(&binding.binding)) {
      return false;
    }
    if (kind != static_cast<std::uint32_t>(BindingKind::UniformBlock) &&
        kind != static_cast<std::uint32_t>(BindingKind::Sampler)) {
      return false;
    }
    binding.kind = static_cast<BindingKind>(kind);
    content->bindings.push_back(std::move(binding));
  }
  // The text must be the final field; any bytes after it make the block invalid.
  return reader.string(&content->glsl) && reader.atEnd();
}

// Upper-cases the part before the trailing digits and reads those digits as a decimal index.
// "texcoord12" gives "TEXCOORD" and 12, while "12" gives an empty name and 12.
void splitSemantic(const std::string& semantic, std::string* name, std::uint32_t* index) {
  std::size_t digits = semantic.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1]))) --digits;
  name->clear();
  for (std::size_t i = 0; i < digits; ++i) {
    name->push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(semantic[i]))));
  }
  *index = 0;
  for (std::size_t i = digits; i < semantic.size(); ++i) {
    *index = *index * 10 + static_cast<std::uint32_t>(semantic[i] - '0');
  }
}

}  // namespace platform::gl
