// How a start-up failure reaches the viewer: exit code 1 and one line on standard error that
// says what failed and why, whatever form the failure took (a thrown StartupFailure, text or
// integer, a standard exception, memory that ran out on any thread). Memory is the cause people
// meet most: an address-space limit (ulimit -v) below what the show needs is refused before the
// driver is touched, where Mesa would otherwise crash or report something else.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

// The address space the show takes at its peak, in bytes, on a machine with that many
// processors: the renderer, the shader compiler and the texture workers each start threads
// per processor, and every thread reserves its stack and its own memory arena.
std::uint64_t addressSpaceNeed(unsigned processors);

// The sentence that says memory is short when an address-space limit (bytes, 0 for none) is
// below the need; empty otherwise.
std::string addressSpaceShortage(std::uint64_t limit, std::uint64_t need);

// What failed and why, for a failure caught as failure; limit as above, named as a possible cause
// where the failure gives none of its own.
std::string startupFailureText(const std::exception_ptr& failure, std::uint64_t limit);

// "; the address space is limited to N MB (ulimit -v): ...", the tail of a failure that names no
// cause of its own, when a limit (bytes) is set; empty when there is none.
std::string addressSpaceLimitHint(std::uint64_t limit);

// Prints "<program>: start-up failed: <text>" on standard error.
void reportStartupFailure(const char* programName, const std::string& text);
// The same for the failure being handled (call it inside a catch block).
void reportStartupFailure(const char* programName, const std::exception_ptr& failure);

// 0 when this machine's address-space limit leaves room for the show; otherwise 1 after saying
// that memory is short and what the show needs.
int checkAddressSpace(const char* programName);
