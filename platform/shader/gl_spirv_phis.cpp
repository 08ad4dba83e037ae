// Phis to function variables, on the raw words of a SPIR-V module. A phi's value is whatever the
// predecessor the block was entered from hands on, so each predecessor stores its value into the
// phi's variable just before it branches (before its merge instruction, which must stay next to
// the branch), and the phi becomes a load of that variable. Values read by the stores were
// defined before the branch, so swaps between phis of one block stay correct.
#include "platform/shader/gl_spirv_phis.h"

#include <cstddef>
#include <map>
#include <set>

namespace platform::gl {
namespace {

// The first word of any SPIR-V module; a module whose first word differs, including one in the
// other byte order, is refused.
constexpr std::uint32_t kMagicNumber = 0x07230203;
// The header is five words. Word 3 is the id bound, one more than the largest id, so each new id
// comes from it and the raised bound is written back.
constexpr std::size_t kHeaderWords = 5;
constexpr std::size_t kBoundWord = 3;
constexpr std::uint32_t kStorageClassFunction = 7;

enum Opcode : std::uint32_t {
  kOpTypePointer = 32,
  kOpFunction = 54,
  kOpFunctionEnd = 56,
  kOpVariable = 59,
  kOpLoad = 61,
  kOpStore = 62,
  kOpPhi = 245,
  kOpLoopMerge = 246,
  kOpSelectionMerge = 247,
  kOpLabel = 248,
  kOpBranch = 249,
  kOpBranchConditional = 250,
  kOpSwitch = 251,
  kOpKill = 252,
  kOpReturn = 253,
  kOpReturnValue = 254,
  kOpUnreachable = 255,
  kOpTerminateInvocation = 4416,
};

// These are the block terminators; a block's stores have to go before its terminator.
bool endsBlock(std::uint32_t opcode) {
  switch (opcode) {
    case kOpBranch:
    case kOpBranchConditional:
    case kOpSwitch:
    case kOpKill:
    case kOpReturn:
    case kOpReturnValue:
    case kOpUnreachable:
    case kOpTerminateInvocation:
      return true;
    default:
      return false;
  }
}

// Records where an instruction's words begin, its length in words (the high half of its first
// word) and its opcode (the low half).
struct Instruction {
  std::size_t offset;
  std::uint32_t wordCount;
  std::uint32_t opcode;
};

struct Store {
  std::uint32_t variable;
  std::uint32_t value;
};

// The word count includes the first word itself, so an OpStore with 2 operands gets the first word
// 0x0003003E.
void append(std::vector<std::uint32_t>* out, std::uint32_t opcode,
            std::initializer_list<std::uint32_t> operands) {
  out->push_back(static_cast<std::uint32_t>((operands.size() + 1) << 16) | opcode);
  out->insert(out->end(), operands);
}

}  // namespace

bool demotePhisToVariables(std::vector<std::uint32_t>* words) {
  const std::vector<std::uint32_t>& in = *words;
  if (in.size() < kHeaderWords || in[0] != kMagicNumber) return false;

  std::vector<Instruction> instructions;
  // This first pass splits the module into instructions. A zero count would never advance and an
  // overlong one means a truncated module, so both refuse before anything changes.
  for (std::size_t at = kHeaderWords; at < in.size();) {
    const std::uint32_t wordCount = in[at] >> 16;
    if (wordCount == 0 || at + wordCount > in.size()) return false;
    instructions.push_back({at, wordCount, in[at] & 0xFFFFu});
    at += wordCount;
  }

  // Existing Function-storage pointer types are reused for the phi variables; only missing ones
  // are added later.
  std::map<std::uint32_t, std::uint32_t> functionPointerTypes;  // pointee type -> pointer type
  std::set<std::uint32_t> pointerTypes;
  // Holding instructions.size() means no function has been seen yet. New types are inserted before
  // the first OpFunction because type declarations precede all functions in a module.
  std::size_t firstFunction = instructions.size();
  // Per function: where its first block starts; per block: where stores go; the phis.
  std::map<std::uint32_t, std::size_t> storeAt;  // block label -> instruction index
  struct Phi {
    std::size_t index;
    std::size_t entryLabel;  // instruction index of the function's first OpLabel
  };
  std::vector<Phi> phis;
  std::size_t entryLabel = 0;
  bool inFunction = false;
  bool sawLabel = false;
  std::uint32_t block = 0;
  // This second pass collects the pointer types, each function's entry label, the store position
  // of every block, and the phis to rewrite.
  for (std::size_t i = 0; i < instructions.size(); ++i) {
    const Instruction& instruction = instructions[i];
    const std::uint32_t* operands = &in[instruction.offset + 1];
    switch (instruction.opcode) {
      case kOpTypePointer:
        if (instruction.wordCount < 4) return false;
        pointerTypes.insert(operands[0]);
        if (operands[1] == kStorageClassFunction)
          functionPointerTypes.emplace(operands[2], operands[0]);
        break;
      case kOpFunction:
        if (firstFunction == instructions.size()) firstFunction = i;
        inFunction = true;
        sawLabel = false;
        break;
      case kOpFunctionEnd:
        inFunction = false;
        break;
      case kOpLabel:
        if (!inFunction || instruction.wordCount < 2) return false;
        if (!sawLabel) entryLabel = i;
        sawLabel = true;
        block = operands[0];
        break;
      case kOpPhi:
        if (!inFunction || !sawLabel || instruction.wordCount < 3 ||
            (instruction.wordCount - 3) % 2 != 0) {
          return false;
        }
        // Phis with a pointer result type are skipped and copied unchanged.
        if (pointerTypes.count(operands[0]) == 0) phis.push_back({i, entryLabel});
        break;
      default:
        if (inFunction && endsBlock(instruction.opcode)) {
          const bool merged = i > 0 && (instructions[i - 1].opcode == kOpLoopMerge ||
                                        instructions[i - 1].opcode == kOpSelectionMerge);
          // A merge instruction has to stay directly before its branch, so when one is present the
          // stores go ahead of the merge.
          storeAt[block] = merged ? i - 1 : i;
        }
        break;
    }
  }
  // With no phis to rewrite, the module is left exactly as it was.
  if (phis.empty()) return true;

  std::uint32_t bound = in[kBoundWord];
  std::vector<std::uint32_t> newTypes;
  std::map<std::size_t, std::vector<std::uint32_t>> variablesAfter;  // entry label -> OpVariables
  std::map<std::size_t, std::vector<Store>> storesBefore;
  std::map<std::size_t, std::uint32_t> phiVariable;  // phi instruction index -> variable
  for (const Phi& phi : phis) {
    const Instruction& instruction = instructions[phi.index];
    const std::uint32_t* operands = &in[instruction.offset + 1];
    const std::uint32_t type = operands[0];
    auto pointer = functionPointerTypes.find(type);
    if (pointer == functionPointerTypes.end()) {
      // A new pointer type id is made for a phi type that has none yet. Recording it in the map
      // lets later phis of the same type share it.
      pointer = functionPointerTypes.emplace(type, bound++).first;
      append(&newTypes, kOpTypePointer, {pointer->second, kStorageClassFunction, type});
    }
    const std::uint32_t variable = bound++;
    append(&variablesAfter[phi.entryLabel], kOpVariable,
           {pointer->second, variable, kStorageClassFunction});
    phiVariable[phi.index] = variable;
    // After the result type and id, the operands come in (value, parent block) pairs. With two
    // pairs wordCount is 7 and pair takes the values 2 and 4.
    for (std::uint32_t pair = 2; pair + 1 < instruction.wordCount - 1; pair += 2) {
      const std::uint32_t value = operands[pair];
      const auto predecessor = storeAt.find(operands[pair + 1]);
      // An incoming block with no recorded terminator refuses the rewrite. At this point out has
      // not been built, so *words is still untouched.
      if (predecessor == storeAt.end()) return false;
      storesBefore[predecessor->second].push_back({variable, value});
    }
  }

  // This third pass copies the module, inserting the new types, stores and variables around the
  // original instructions.
  std::vector<std::uint32_t> out(in.begin(), in.begin() + kHeaderWords);
  out[kBoundWord] = bound;
  out.reserve(in.size() + newTypes.size() + phis.size() * 8);
  for (std::size_t i = 0; i < instructions.size(); ++i) {
    const Instruction& instruction = instructions[i];
    if (i == firstFunction) out.insert(out.end(), newTypes.begin(), newTypes.end());
    if (const auto stores = storesBefore.find(i); stores != storesBefore.end()) {
      for (const Store& store : stores->second)
        append(&out, kOpStore, {store.variable, store.value});
    }
    if (const auto variable = phiVariable.find(i); variable != phiVariable.end()) {
      const std::uint32_t* operands = &in[instruction.offset + 1];
      // The load keeps the phi's result type and result id, so every existing use of the phi now
      // reads the loaded value.
      append(&out, kOpLoad, {operands[0], operands[1], variable->second});
    } else {
      out.insert(
          out.end(), in.begin() + static_cast<std::ptrdiff_t>(instruction.offset),
          in.begin() + static_cast<std::ptrdiff_t>(instruction.offset + instruction.wordCount));
    }
    // The variables go right after the entry block's OpLabel, where a function's OpVariables have
    // to appear.
    if (const auto variables = variablesAfter.find(i); variables != variablesAfter.end()) {
      out.insert(out.end(), variables->second.begin(), variables->second.end());
    }
  }
  *words = std::move(out);
  return true;
}

}  // namespace platform::gl
