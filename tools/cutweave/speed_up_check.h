// Noticing a pair aligned by time that is one version sped up, not converted.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "cutweave/alignment.h"
#include "cutweave/scene.h"

namespace cutweave {

// By time, a version sped up from 23.976 to 25 fps (PAL speed-up) keeps its
// frames and shortens every scene by 4 %, so its long scenes cost more than
// two skips and pair wrongly. The signs, where the clips' rates stand 3 to
// 5 % apart: both lists count the same frames (a conversion between those
// rates would count 4 % more or fewer), or most matched rows of some length
// have the same frame count on both sides. `firstList` and `secondList` are
// in each clip's frames, `secondInUnits` the second list in units of the
// first clip's frames, as the alignment measured it. A warning saying to
// align by frames, or nothing.
std::optional<std::string> SpeedUpWarning(const Alignment& alignment, std::span<const Scene> firstList,
                                          std::span<const Scene> secondList, std::span<const Scene> secondInUnits);

}  // namespace cutweave
