// The cases of the four exercises: the answers typed and the data files given, in three groups
// (what the exercise states, what the model does beyond it, data files of growing size). No
// expected output is stored: it comes from running the model on each case.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model.hpp"

namespace check {

inline constexpr std::array<std::string_view, 4> kPrograms = {"complex-array", "race-ledger",
                                                              "frost-days", "prime-test"};

bool isProgram(std::string_view program);

// A case as the checker builds it. A case whose data file is the count and then its entries,
// one a line (the random and the size cases), can be shrunk to fewer of them.
struct CasePlan {
  Case base;
  bool shrinkable = false;
  std::size_t entryCount = 0;  // the count of the size cases: what their time grows with
};

// Every case of `program`, the random ones drawn from `seed`: the same seed, the same cases.
std::vector<CasePlan> casesOf(std::string_view program, std::uint64_t seed);

// The entries of a shrinkable case's data file, and the case with its data file rewritten to
// hold just `entries`.
std::vector<std::string_view> entriesOf(const Case& c);
Case withEntries(const Case& c, const std::vector<std::string_view>& entries);

}  // namespace check
