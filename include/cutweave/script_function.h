// The arguments the Cutweave function takes first in both AviSynth modules,
// the 2.5 one and the native AviSynth+ one: their signature and their
// positions in a call's argument array.
#pragma once

#include <array>
#include <cstddef>

namespace cutweave {

// Two scene-list files, two clips, then the two costs, optional and by name;
// then, also optional, alignment by time and each clip's timestamp file.
inline constexpr char CommonSignature[] = "sscc[skipcost]i[mergecost]i[bytime]b[firsttimestamps]s[secondtimestamps]s";

// Their positions, in signature order; a module's own arguments follow from
// CommonArgumentCount on.
enum CommonArgument : int {
  FirstFileArgument,
  SecondFileArgument,
  FirstClipArgument,
  SecondClipArgument,
  SkipCostArgument,
  MergeCostArgument,
  ByTimeArgument,
  FirstTimestampsArgument,
  SecondTimestampsArgument,
  CommonArgumentCount,
};

// A module's whole signature: CommonSignature, then `ownArguments`, as one
// text that lives as long as the program.
template <std::size_t N>
constexpr std::array<char, sizeof CommonSignature - 1 + N> SignatureWith(const char (&ownArguments)[N]) {
  std::array<char, sizeof CommonSignature - 1 + N> signature{};
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < sizeof CommonSignature; ++i) signature[at++] = CommonSignature[i];
  for (std::size_t i = 0; i < N; ++i) signature[at++] = ownArguments[i];
  return signature;
}

}  // namespace cutweave
